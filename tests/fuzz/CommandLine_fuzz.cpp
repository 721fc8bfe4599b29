// Fuzz target of the command-line switches: any bytes as the command line (the program's own or
// one a second start handed over), through the word split, the switch lookups, the file word, the
// instance marks, the restart's arguments, the placement and the show command.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/CommandSwitches.h"
#include "app/Placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String_class line(std::string(reinterpret_cast<const char*>(data), size));
    KommandozeilenWorte(line);
    String_class value;
    SchalterWert(line, "/X:", value);
    SchalterVorhanden(line, "/RESET");
    KommandozeilenPlatzierung(line, 1024, 740);
    KommandozeilenPlatzierung(line, 0, 0);
    KommandozeilenShowBefehl(line);
    DateiWort(line);
    IstMulti(line);
    IstNotify(line);
    NeustartArgumente(line);
    return 0;
}
