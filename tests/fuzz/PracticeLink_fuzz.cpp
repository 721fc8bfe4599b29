// The command line a practice program starts the program with: the input is that line, read by
// the message-file link and by the GDT link (whose GDT folder holds one valid request) up to
// the point where they would open the patient's database; no main window exists, so no database
// opens.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GdtLink.h"
#include "app/MessageLink.h"
#include "shell/ProgramWindow.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string gdt = fuzzenv::WorkFolder() + "gdt/";
    std::filesystem::create_directories(gdt);
    std::ofstream(gdt + "VELMMEDI.GDT", std::ios::binary)
        << "01380006302\r\n0123000123\r\n0143101Meier\r\n0113102Jo\r\n017310301011950\r\n";
    const String_class zeile(std::string(reinterpret_cast<const char*>(data), size));
    {
        Linkmodus() = "ONEPAT";
        MSG_InterfaceManager_klasse link;
        link.KommandozeileAuswerten(zeile);
    }
    {
        Linkmodus() = "GDT";
        GDT_InterfaceManager_klasse link;
        link.KommandozeileAuswerten(zeile + " /GDT:" + gdt);
    }
    Linkmodus().clear();
    return 0;
}
