// A claim in a shared folder (a database's writer claim): every account of the group may write
// what it likes at its name. The input is such a claim; judging it, reading who holds it, taking
// it over when it is stale (also where it stands beside the name, moved aside by a taker) and giving
// it up read no more than the file holds and never crash.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/ShareClaim.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    fuzzenv::Next();
    const std::string folder = fuzzenv::WorkFolder() + "claims/";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const std::string path = folder + "clinic.phd.writer";
    for (const bool stale : {false, true}) {
        fuzzenv::WriteFile(path, data, size);
        if (stale) {
            const timespec then{static_cast<time_t>(std::time(nullptr) - 3600), 0};
            const timespec times[2] = {then, then};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        platform::ShareClaim::Holder holder;
        (void)platform::ShareClaim::LiveHolder(path, holder, "FUZZHOST");
        platform::ShareClaim claim("FUZZHOST");
        (void)claim.Take(path, "Torvale", &holder);
        claim.Release();
        fs::remove(path, ec);
    }
    // The same standing beside the name as a claim a taker moved aside: the claim made there reads
    // it, names what it names within what a claim may hold, and lets it go or keeps it.
    fuzzenv::WriteFile(path + ".taken-fuzz01", data, size);
    platform::ShareClaim claim("FUZZHOST");
    platform::ShareClaim::Guard guard;
    guard.unsettled = [](const std::string& token) { return token.size() % 2 == 0; };
    (void)claim.Take(path, "Torvale", nullptr, guard);
    claim.Release();
    return 0;
}
