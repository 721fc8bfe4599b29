// System_klasse: machine information and the shutdown question.
#include "core/System.h"
#include "platform/Machine.h"
#include "platform/SystemLanguage.h"

System_klasse::Groesse System_klasse::Bildschirmgroesse()
{
    const platform::PixelSize screen = platform::PrimaryScreenSize();
    return {screen.width, screen.height};
}

float System_klasse::PixelSeitenverhaeltnis()
{
    return static_cast<float>(platform::PixelAspectRatio());
}

System_klasse::Groesse System_klasse::TextGroesse(const QFont& font, const String_class& text)
{
    const platform::PixelSize size = platform::TextSize(font, text);
    return {size.width, size.height};
}

String_class System_klasse::Computername()
{
    return platform::ComputerName();
}

String_class System_klasse::BenutzerName()
{
    return platform::UserName();
}

int System_klasse::SystemSprachKennung()
{
    // Keeps the low 16 bits and clears the rest, so 0x10407 comes back as 0x0407 and the result
    // stays within 0 to 65535.
    return platform::SystemLanguageId() & 0xFFFF;
}

String_class System_klasse::Prozessor()
{
    // A fixed text on every machine: nothing is queried, so callers cannot tell processors apart
    // by it.
    return "Unknown CPU";
}

int16_t System_klasse::WindowsVersionsNummer()
{
    // Fixed as well, and independent of the text in WindowsVersionsText, so a change to one does
    // not carry over to the other.
    return 1000;
}

String_class System_klasse::WindowsVersionsText()
{
    return "10.0";
}

int System_klasse::Windows64Bit()
{
    return platform::Is64BitSystem() ? 1 : 0;
}

int System_klasse::WindowsBeenden()
{
    return 1;
}
