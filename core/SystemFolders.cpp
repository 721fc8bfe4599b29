/*
 * Builds the paths of the folders the program works with and tests whether files can be created in
 * them. The exchange, log and data paths are made by appending names to SystemLaufwerk, and no
 * separator is added in between, so the drive root must already end in a slash.
 * DokumenteVerzeichnis and LogVerzeichnis also create their folders when asked; the other getters
 * only return text. An unknown program path is reported through FehlerMelden and gives an empty
 * result.
 */
#include <cerrno>
#include <string>

#include "core/FolderAnswers.h"
#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/Root.h"
#include "platform/SystemLanguage.h"

namespace {
const char* const kQuelle = ".\\Source\\System";

// Keeps the trailing slash: "C:/a/b.dll" gives "C:/a/". Without a slash, rfind returns npos, npos
// + 1 wraps to 0 and the result is empty.
String_class FolderOf(const std::string& path)
{
    return String_class(path.substr(0, path.rfind('/') + 1));
}

String_class WithSlash(String_class folder)
{
    // An empty path stays empty; adding a slash would turn it into the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}
}  // namespace

System_klasse::System_klasse() = default;

System_klasse::~System_klasse()
{
    DateiListenLeeren();
}

String_class System_klasse::ApplikationVerzeichnis()
{
    const std::string program = platform::ProgramPath();
    if (program.empty()) {
        FehlerMelden(-1, "ApplikationVerzeichnis", kQuelle, 418);
        return String_class();
    }
    return String_class(platform::ProgramFolder());
}

String_class System_klasse::ModulVerzeichnis(const String_class& modulDateiName)
{
    std::string module = platform::LoadedModulePath(modulDateiName.FileNameOfPath());
    if (module.empty())
        module = platform::ProgramPath();  // no such module: the program stands in its place
    if (module.empty()) {
        FehlerMelden(-1, "ModulVerzeichnis", kQuelle, 500);
        return String_class();
    }
    return FolderOf(module);
}

String_class System_klasse::WindowsVerzeichnis()
{
    return SystemLaufwerk();
}

String_class System_klasse::SystemLaufwerk()
{
    return String_class(platform::DriveRoot());
}

String_class System_klasse::DokumenteVerzeichnis()
{
    const std::string documents = platform::DocumentsFolder();
    if (documents.empty())
        return WithSlash(String_class(platform::CurrentFolder()));
    const String_class folder(documents + "Velmorin/");
    // The documents folder itself may not exist yet on a fresh account.
    platform::CreateFolders(folder);
    return folder;
}

String_class System_klasse::WindowsDatenVerzeichnis()
{
    return WindowsVerzeichnis() + "Velmorin/";
}

String_class System_klasse::ExchangeVerzeichnis()
{
    return SystemLaufwerk() + "VelmorinExchange/";
}

String_class System_klasse::LogVerzeichnis()
{
    const String_class exchange = ExchangeVerzeichnis();
    const String_class log = exchange + "LOG/";
    // Reports must not get lost because the exchange folder has not been made yet.
    VerzeichnisAnlegen(exchange);
    // LOG lies inside the exchange folder, so it is made second. Neither result is checked: the
    // path is returned even when creation failed.
    VerzeichnisAnlegen(log);
    return log;
}

String_class System_klasse::Gdt2PerimeterVerzeichnis()
{
    return ExchangeVerzeichnis() + "Gdt2Perimeter/";
}

int System_klasse::VerzeichnisAnlegen(const String_class& verzeichnis)
{
    return platform::CreateFolder(verzeichnis) ? 1 : 0;
}

int System_klasse::VerzeichnisBeschreibbar(const String_class& verzeichnis)
{
    String_class folder = verzeichnis;
    if (folder.Trim().empty())
        return 0;
    // A folder the tick's worker tested just now is not tested again on the GUI thread.
    if (const OrdnerAntworten_klasse::Antwort* antwort = OrdnerAntworten_klasse::Gefunden(folder)) {
        // The stored error goes back into errno, so a caller reading it after a 0 sees the
        // worker's error, not a stale one.
        errno = antwort->fehler;
        return antwort->beschreibbar;
    }
    return platform::CanCreateFileIn(WithSlash(folder)) ? 1 : 0;
}

// Returns the first of the two folders that fails the write test, or an empty string when both
// pass. Each is created first, because a missing folder would fail the test.
String_class System_klasse::UnbeschreibbaresVerzeichnis()
{
    for (const std::string& ordner : {platform::DriveRoot(), platform::ConfigFolder()}) {
        VerzeichnisAnlegen(ordner);
        if (!VerzeichnisBeschreibbar(ordner))
            return String_class(ordner);
    }
    return String_class();
}

// The reference leads to one int for the whole process, so a value written by one caller is seen
// by all later ones.
int& System_klasse::UnbeschreibbarGemeldet()
{
    static int gemeldet = 0;
    return gemeldet;
}

int System_klasse::SystemSprache()
{
    return platform::SystemLanguageId() == 1031 ? 1031 : 9;
}
