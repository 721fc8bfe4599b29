#pragma once
// Helpers the receiver tests share: listings and contents of folders, the dialogs shown, the
// backup option, and the look into the process that a plug-in's load and unload must leave as
// it found it.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/Registry.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "receivers/framework/ModuleState.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/LanguageTexts.h"

namespace empfangstest {

// Moves the program's clock on by `sekunden` (from then on it stands at a fixed time, which the
// test's end clears): a device file put back has waited out its wait then.
inline void UhrVorstellen(int sekunden)
{
    platform::LocalDateTime jetzt;
    platform::LocalNow(jetzt);
    const QDateTime spaeter =
        QDateTime(QDate(jetzt.year, jetzt.month, jetzt.day), QTime(jetzt.hour, jetzt.minute, jetzt.second))
            .addSecs(sekunden);
    platform::SetFixedLocalTime({spaeter.date().year(), spaeter.date().month(), spaeter.date().day(),
                                 spaeter.time().hour(), spaeter.time().minute(), spaeter.time().second(),
                                 jetzt.hundredths});
}

// A device file put back waits at most this long before it is taken up again.
constexpr int kLaengsteWarteSekunden = 60;

// The regular files of the folder whose names end with `ending` (all of them for ""), sorted;
// none for a folder that does not exist.
inline std::vector<std::string> Names(const std::string& dir, const std::string& ending = "")
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() &&
            (ending.empty() || (name.size() >= ending.size() &&
                                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry of the folder, sorted.
// How many names in `dir` hold `part`.
inline int CountNamesWith(const std::string& dir, const std::string& part)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        n += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
    return n;
}

inline std::vector<std::string> Files(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of a file ("" for a file that cannot be read).
inline std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline long long MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// The options' backup switch and folder, stored.
inline void BackupSetzen(int an, const std::string& ordner)
{
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetBackupSwitch(an);
    optionen.Daten.SetBackupFolder(ordner);
    optionen.Setzen();
}

// Removes what earlier pick-ups left in the log folder: the error files, the import error
// report and the last device file of each extension ("LastRawdata." + extension + ".bak").
inline void ImportSpurenLoeschen(const std::string& log, std::initializer_list<const char*> endungen)
{
    std::filesystem::remove_all(log + "ErrorFiles");
    std::filesystem::remove(log + "IMPORT-ERROR-REPORT.txt");
    for (const char* endung : endungen)
        std::filesystem::remove(log + "LastRawdata." + endung + ".bak");
}

// The backup option, the receive folder and the language texts back as the tests found them.
inline void EmpfangZuruecksetzen()
{
    BackupSetzen(0, "");
    EmpfangsVerzeichnisSetzen("");
    SetLanguageTexts({});
}

// Lists the pseudo terminal's slave as the port `com` in the serial port map; 1 when stored.
inline int ComZuordnen(const std::string& slave, const char* com)
{
    return RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, slave, com, nullptr, 0);
}

inline void ComZuordnungLoeschen(const std::string& slave)
{
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey, slave);
}

// The kinds and the texts of the dialogs shown so far.
inline std::vector<DialogRequest::Kind> ShownKinds()
{
    std::vector<DialogRequest::Kind> kinds;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        kinds.push_back(r.kind);
    return kinds;
}

inline std::vector<std::string> Warnings()
{
    std::vector<std::string> texts;
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        texts.push_back(shown.text);
    return texts;
}

// The exported functions of a plug-in.
using InitFunktion = int32_t (*)(int32_t);
using ExitFunktion = int32_t (*)(int32_t);
using ResetFunktion = int32_t (*)(int32_t, int32_t);
using VersionFunktion = const char* (*)();

template <class T>
T Symbol(void* library, const char* name)
{
    return reinterpret_cast<T>(dlsym(library, name));
}

struct Einstiege {
    InitFunktion init;
    ExitFunktion exit;
    ResetFunktion reset;
    VersionFunktion version;
};

// The three entry points and the version query of a loaded plug-in (null where one is missing).
inline Einstiege EinstiegeSuchen(void* library)
{
    return {Symbol<InitFunktion>(library, "InitSpecialInstance"),
            Symbol<ExitFunktion>(library, "ExitSpecialInstance"), Symbol<ResetFunktion>(library, "Reset"),
            Symbol<VersionFunktion>(library, "VelmorinModuleVersion")};
}

// The names of the dynamic symbols the library defines, as nm lists them.
inline std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t blank = text.rfind(' ');
        names.insert(blank == std::string::npos ? text : text.substr(blank + 1));
    }
    pclose(pipe);
    return names;
}

inline int CountEntries(const char* folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// The threads of this process once their count has come to `expected` (a joined thread can
// stay listed for a moment after the join returns), or after two seconds, whatever it is then.
inline int ThreadsSettlingAt(int expected)
{
    const auto start = std::chrono::steady_clock::now();
    int count = CountEntries("/proc/self/task");
    while (count != expected && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        count = CountEntries("/proc/self/task");
    }
    return count;
}

inline int RunningTimers()
{
    int count = 0;
    for (const QTimer* timer : QCoreApplication::instance()->findChildren<QTimer*>())
        count += timer->isActive() ? 1 : 0;
    return count;
}

// Runs the host's event loop for `ms` milliseconds.
inline void ProcessEventsFor(int ms)
{
    const auto start = std::chrono::steady_clock::now();
    while (MsSince(start) < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The transmissions of the HFA tests and the exam files of the formats' tests (PDIF, DICOM).
inline const std::string kHfaFixtures = HFA_FIXTURES;
inline const std::filesystem::path kFormatFixtures =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "formats" / "fixtures";

// A device file's bytes as the text a test writes.
template <typename Bytes>
std::string AlsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A device file's name and content.
struct Datei {
    std::string name;
    std::string inhalt;
};
}  // namespace empfangstest
