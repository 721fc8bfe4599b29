// The polling stamp of an exchange folder: every program of the clinic, on every computer, writes
// it, and so may any account that can write the folder. The input is the stamp found where this
// process had written its own; judging it, reading whom it names, the next poll's look before it
// writes and giving the folder up read no more than the file holds and never crash.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/System.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    fuzzenv::Next();
    const std::string folder = fuzzenv::WorkFolder() + "exchange/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = folder + "RxDLL_LastPolling.dat";
    (void)System_klasse::PollingStempelSchreiben(folder);
    fuzzenv::WriteFile(path, data, size);
    (void)System_klasse::PollingStempelSchreiben(folder);
    (void)System_klasse::PollingStempelAbgegeben(folder);
    String_class programm;
    String_class computer;
    (void)System_klasse::PollingEmpfaengerLesen(folder, programm, computer);
    fuzzenv::WriteFile(path, data, size);
    System_klasse::PollingStempelAufgeben(folder);
    fuzzenv::WriteFile(path, data, size);
    (void)System_klasse::PollingAktiv(folder);
    System_klasse::PollingStempelLoeschen(folder);
    return 0;
}
