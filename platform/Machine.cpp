/*
 * Answers questions about the machine from three sources: the installed desktop for screen and
 * text measures, the C library for host and user names, and Qt for the processor architecture. The
 * desktop is looked up anew at each call, so the fallback values apply whenever none is installed.
 * Both system names pass through one conversion that also limits their length.
 */
#include "platform/Machine.h"

#include <pwd.h>
#include <unistd.h>

#include <QtCore/QString>
#include <QtCore/QSysInfo>
#include <mutex>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Desktop.h"

namespace platform {
namespace {
// The Windows buffer of 260 characters, terminator included.
constexpr std::size_t kMaxName = 259;

// Guards g_nameForTests, which one thread may set while another asks for the name.
std::mutex g_nameLock;
std::string g_nameForTests;

// A name the system gives in its own encoding, as 1252 text of at most kMaxName characters.
std::string NameFromSystem(const char* name)
{
    const QString text = QString::fromLocal8Bit(name);
    std::string result;
    // Goes by UTF-16 units, so a character outside the basic plane is converted as two.
    for (const QChar c : text) {
        if (result.size() >= kMaxName)
            break;
        result += UnicodeToCp1252(c.unicode());
    }
    return result;
}
}  // namespace

PixelSize PrimaryScreenSize()
{
    Desktop* desktop = InstalledDesktop();
    return desktop ? desktop->PrimaryScreenSize() : PixelSize{};
}

double PixelAspectRatio()
{
    Desktop* desktop = InstalledDesktop();
    return desktop ? desktop->PixelAspectRatio() : 1.0;
}

PixelSize TextSize(const QFont& font, const std::string& text)
{
    Desktop* desktop = InstalledDesktop();
    return desktop ? desktop->TextSize(font, text) : PixelSize{};
}

std::string ComputerName()
{
    {
        std::lock_guard<std::mutex> guard(g_nameLock);
        if (!g_nameForTests.empty())
            return g_nameForTests;
    }
    // The zeroed array and the size less one keep the last byte 0, so even a cut name is
    // terminated.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return NameFromSystem(name);
}

void SetComputerNameForTests(const std::string& name)
{
    std::lock_guard<std::mutex> guard(g_nameLock);
    g_nameForTests = name;
}

std::string UserName()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no size; 16384 bytes serve then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 with a null `found`, so both are checked. The name
    // points into `buffer` and must be converted before that goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return NameFromSystem(found->pw_name);
}

bool Is64BitSystem()
{
    // Qt names the architectures "x86_64", "arm64", "riscv64", "power64", "mips64", ...
    const QString architecture = QSysInfo::currentCpuArchitecture();
    // "x86_64" passes by its ending; the other two are 64-bit names without it.
    return architecture.endsWith(QLatin1String("64")) || architecture == QLatin1String("s390x") ||
           architecture == QLatin1String("sparcv9");
}

}  // namespace platform
