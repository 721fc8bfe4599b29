// The ledger of the device files on their way: an entry lies in the exchange folder, where every
// account of the group may write what it likes. The input is such an entry; reading it, entering
// a state, moving a name, taking one out and the look for entries whose files are gone read no more
// than the entry holds and never crash.
#include <cstdint>
#include <filesystem>
#include <string>

#include "receivers/framework/DeliveryLedger.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    fuzzenv::Next();
    const std::string folder = fuzzenv::WorkFolder() + "exchange/";
    const std::string kennung = "0123456789abcdef0123456789abcdef01234567-1920";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder + "Ledger");
    fuzzenv::WriteFile(folder + "Ledger/" + kennung, data, size);
    lieferbuch::Vergessen();

    (void)lieferbuch::Lesen(folder, kennung, "a.OC1");
    lieferbuch::Schreiben(folder, kennung, "b.OC1", lieferbuch::Stand::Abgeliefert);
    lieferbuch::Umbenennen(folder, kennung, "b.OC1", "b_2.OC1");
    (void)lieferbuch::Lesen(folder, kennung, "b_2.OC1");
    lieferbuch::Austragen(folder, kennung, "b_2.OC1");
    fuzzenv::WriteFile(folder + "Ledger/" + kennung, data, size);
    lieferbuch::Aufraeumen(folder);
    return 0;
}
