#include "platform/Machine.h"

#include <pwd.h>
#include <unistd.h>

#include <QtCore/QString>
#include <QtCore/QSysInfo>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <cmath>
#include <vector>

namespace platform {
namespace {
// The Windows buffer of 260 characters, terminator included.
constexpr std::size_t kMaxName = 259;

// Unicode of the 1252 bytes 0x80-0x9F; the five bytes 1252 leaves undefined keep their value,
// as Windows converts them. Every other byte is its own Unicode (Latin-1).
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t UnicodeOf1252(unsigned char c)
{
    return c >= 0x80 && c <= 0x9F ? kHigh1252[c - 0x80] : static_cast<char16_t>(c);
}

char Cp1252Of(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

// A name the system gives in its own encoding, as 1252 text of at most kMaxName characters.
std::string NameFromSystem(const char* name)
{
    const QString text = QString::fromLocal8Bit(name);
    std::string result;
    for (const QChar c : text) {
        if (result.size() >= kMaxName)
            break;
        result += Cp1252Of(c.unicode());
    }
    return result;
}

QScreen* PrimaryScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                      : nullptr;
}
}  // namespace

PixelSize PrimaryScreenSize()
{
    PixelSize size;
    if (const QScreen* screen = PrimaryScreen()) {
        size.width = screen->geometry().width();
        size.height = screen->geometry().height();
    }
    return size;
}

double PixelAspectRatio()
{
    const QScreen* screen = PrimaryScreen();
    if (!screen || screen->physicalDotsPerInchX() <= 0 || screen->physicalDotsPerInchY() <= 0)
        return 1.0;
    return std::fabs(screen->physicalDotsPerInchY() / screen->physicalDotsPerInchX());
}

PixelSize TextSize(const QFont& font, const std::string& text)
{
    PixelSize size;
    if (!PrimaryScreen())
        return size;
    const QFontMetrics metrics(font);
    size.height = metrics.ascent() + metrics.descent();
    if (text.empty()) {
        size.width = metrics.averageCharWidth();
    } else {
        for (const char c : text)
            size.width += metrics.horizontalAdvance(QChar(UnicodeOf1252(static_cast<unsigned char>(c))));
    }
    return size;
}

std::string ComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return NameFromSystem(name);
}

std::string UserName()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return NameFromSystem(found->pw_name);
}

bool Is64BitSystem()
{
    // Qt names the architectures "x86_64", "arm64", "riscv64", "power64", "mips64", ...
    const QString architecture = QSysInfo::currentCpuArchitecture();
    return architecture.endsWith(QLatin1String("64")) || architecture == QLatin1String("s390x") ||
           architecture == QLatin1String("sparcv9");
}

}  // namespace platform
