// Linked with every object of the formats, visualfield, ui_drawing, core and platform libraries
// and nothing but Qt Core, Gui and Network: the build fails when one of them needs the window
// code. Run as a test, it fails when a widget library is loaded all the same.
#include <fstream>
#include <iostream>
#include <string>

int main()
{
    std::ifstream maps("/proc/self/maps");
    if (!maps) {
        std::cerr << "cannot read /proc/self/maps\n";
        return 1;
    }
    for (std::string line; std::getline(maps, line);) {
        if (line.find("libQt6Widgets") != std::string::npos) {
            std::cerr << "loaded: " << line << "\n";
            return 1;
        }
    }
    return 0;
}
