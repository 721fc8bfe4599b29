// The rollback journal beside an exam database (formats/PairJournal.h): another account of the
// clinic's group may leave anything at its name. The input is such a journal; the holder of the
// pair's claim judges it, a reader waits for it, and the holder settles it (plays it back, removes
// it, or sets it aside) without a crash, within the memory its bound allows, and writes only into
// the pair's two files, never beyond the lengths a pair can have.
//
// Byte 0 of the input picks: bit 0 the rest is a journal without its end, whose checksum and end
// mark are put after it (so the fields behind them are reached); bit 1 the pair is settled as one
// made anew; bit 2 the pair was settled under the claim before the journal came (a late one).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhfRecord.h"
#include "tests/fuzz/FuzzEnv.h"

namespace {

std::string Checked(std::string bytes)
{
    uint32_t h = 2166136261u;
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>((h >> (8 * b)) & 0xFF));
    return bytes + "VJND";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    fuzzenv::Next();
    if (size < 1)
        return 0;
    const std::string folder = fuzzenv::WorkFolder() + "journal";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const paarjournal::Paar paar{folder + "/db.phf", folder + "/db.phd"};
    fuzzenv::WriteFile(paar.phf,
                       reinterpret_cast<const uint8_t*>(std::string(3 * phf::kSatzGroesse, 'R').data()),
                       3 * phf::kSatzGroesse);
    fuzzenv::WriteFile(paar.phd,
                       reinterpret_cast<const uint8_t*>(std::string(4 * phd::kSatzGroesse, 'E').data()),
                       4 * phd::kSatzGroesse);

    paarjournal::SchreiberSetzen(paar, {});
    paarjournal::SchreiberSetzen(paar, {"fuzzclaim", [] { return true; }});
    if (data[0] & 4)
        paarjournal::Zurueckspielen(paar);
    std::string journal(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        journal = Checked(journal);
    // At the claim's own name, or at the bare one (no claim writes it).
    const std::string name = (data[0] & 8) ? paarjournal::Name(paar, std::string()) : paarjournal::Name(paar);
    fuzzenv::WriteFile(name, reinterpret_cast<const uint8_t*>(journal.data()), journal.size());

    (void)paarjournal::Pruefen(paar);
    (void)paarjournal::Abwarten(paar, 0);
    const int result =
        (data[0] & 2) ? (paarjournal::NeuesPaar(paar) ? 0 : -1) : paarjournal::Zurueckspielen(paar);

    // Only the pair's files were written, within the lengths a pair can have.
    if (fs::file_size(paar.phf) > std::uintmax_t{phd::kMaxRecords} * phf::kSatzGroesse ||
        fs::file_size(paar.phd) > (std::uintmax_t{phd::kMaxRecords} + 1) * phd::kSatzGroesse)
        std::abort();
    if (result >= 0 && fs::exists(name))
        std::abort();
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        const std::string planted = fs::path(name).filename().string();
        if (n != "db.phf" && n != "db.phd" && n != planted && n.rfind(planted + ".aside-", 0) != 0)
            std::abort();
    }
    paarjournal::SchreiberSetzen(paar, {});
    return 0;
}
