/*
 * Carries a document through new, open, save and close, leaving the real work to virtual methods
 * whose defaults here mostly just answer success. Opening settles on a path, diverts device files
 * to the exchange folder, checks the name, puts kept files back and only then calls Oeffnen.
 */
#include "database/Document.h"

#include <sys/stat.h>

#include <QWidget>
#include <filesystem>
#include <system_error>

#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {

fs::path Pfad(const std::string& text)
{
    return std::filesystem::path(text);
}

bool IstDatei(const String_class& pfad)
{
    // A file the command line names: a link to one counts, as a folder does not.
    return !pfad.empty() && platform::Exists(pfad) && !platform::IsFolder(pfad);
}

// The last command line as one file name: the whole text, trimmed and without surrounding
// quotes, when it names an existing file; empty otherwise.
String_class DateiAusKommandozeile()
{
    String_class text = Laufmodi::Programm().Kommandozeile;
    text.Trim();
    // The length check keeps a lone quote from counting as both the opening and the closing one. A
    // quoted "a b.phf" has 9 characters, and the 7 from index 1 remain.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = String_class(text.substr(1, text.size() - 2));
    return IstDatei(text) ? text : String_class();
}

}  // namespace

Document_class::Document_class() = default;
Document_class::~Document_class() = default;

bool Document_class::OnNewDocument()
{
    if (Neu() == 0)
        return false;
    Laufmodi::Programm().NeuesDokument = this;
    return true;
}

bool Document_class::GeraeteDateiUebergeben(const String_class& pfad)
{
    // The name alone, never a folder taken from outside.
    const String_class name = pfad.FileNameOfPath();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    // The folder from the options, when there are any, replaces the system's exchange folder.
    String_class ziel = System_klasse::ExchangeVerzeichnis();
    if (Optionen_klasse* optionen = Laufmodi::Programm().Optionen)
        ziel = optionen->AustauschVerzeichnis();
    const fs::path zielPfad = Pfad(ziel) / std::string(name);
    // A new file only (an existing one, or a link another user of the exchange folder put there,
    // is never written), readable and writable by its owner, set through its own descriptor.
    return platform::CopyAsNewFile(Pfad(pfad).string(), zielPfad.string(), S_IRUSR | S_IWUSR);
}

// The two files of a database belong together, so either extension restores both: A.PHD tries
// A.phf and A.phd. Other extensions are left alone.
void KeptFilesPutBack(const String_class& pfad)
{
    String_class endung = pfad.ExtensionOfPath();
    endung.ToUpper(0);
    if (endung != "PHF" && endung != "PHD")
        return;
    const String_class basis = pfad.FolderOfPath() + pfad.FileTitleOfPath();
    for (const char* art : {".phf", ".phd"})
        platform::PutBackKeptFile(platform::PathOnDisk(basis + art));
}

bool Document_class::OnOpenDocument(const String_class& angegeben)
{
    String_class pfad = angegeben;
    // The command line steps in only when the given path names no file. If it names none either,
    // the given path stays, so the warnings below can show it.
    if (!IstDatei(pfad)) {
        const String_class befehl = DateiAusKommandozeile();
        if (!befehl.empty())
            pfad = befehl;
    }
    String_class endung = pfad.ExtensionOfPath();
    endung.ToUpper(0);
    if (endung == "PDI" || endung == "DCM" || endung == "OC1" || endung == "HFA") {
        if (IstDatei(pfad))
            GeraeteDateiUebergeben(pfad);
        // False even after a successful hand-over, because a device file is never opened as a
        // document itself.
        return false;
    }
    if (DateiNamePruefen(pfad) == 0) {
        MessageDialog_class::Warning(55005, "\n\nFile extension does not fit\n\n" + pfad, 0, "", 0, 0);
        return false;
    }
    // Must come before the existence check, since a file put back here may be the very one to be
    // opened.
    KeptFilesPutBack(pfad);
    if (!IstDatei(pfad)) {
        // Splits the path into lines of 80 characters for the warning: 200 characters give 80, 80
        // and 40, and anything past 240 is dropped. The bounds check matters because substr throws
        // when the start lies beyond the end.
        auto stueck = [&](std::size_t von) {
            return von < pfad.size() ? pfad.substr(von, 80) : std::string();
        };
        MessageDialog_class::Warning(55064, "\n\n" + stueck(0) + "\n" + stueck(80) + "\n" + stueck(160), 0,
                                     "", 0, 0);
        return false;
    }
    return Oeffnen(pfad) != 0;
}

bool Document_class::OnSaveDocument(const String_class& pfad)
{
    String_class name = pfad;
    Speichern(name, kVorhandenFragen);
    return true;
}

// With a frame given, its own permission counts and it must be this document's frame;
// SchliessenErlaubt decides only when there is none.
bool Document_class::CanCloseFrame(QWidget* rahmen, bool rahmenErlaubt)
{
    if (rahmen)
        return rahmenErlaubt && rahmen == Rahmen;
    return SchliessenErlaubt == 1;
}

int Document_class::BefehlVerfuegbar(int)
{
    return 0;
}

int Document_class::DateiNamePruefen(String_class&)
{
    return 1;
}

int Document_class::Neu()
{
    SchliessenErlaubt = 1;
    return 1;
}

int Document_class::Speichern(String_class&, int)
{
    return 1;
}

// With a frame, closing goes through the window, whose close handling may refuse, so the document
// can still be open afterwards. No exception reaches the caller.
void Document_class::DokumentSchliessen()
{
    try {
        if (Rahmen)
            Rahmen->close();
        else
            Schliessen();
    } catch (...) {
    }
}

void (*Document_class::ZuletztBenutztMelden)(const String_class& pfad) = nullptr;

// The path is stored in any case, even an empty one; the hook hears only of non-empty paths
// flagged as recently used.
void Document_class::SetPathName(const String_class& pfad, int zuletztBenutzt)
{
    pfadName_ = pfad;
    zuletztBenutzt_ = zuletztBenutzt ? 1 : 0;
    if (zuletztBenutzt && ZuletztBenutztMelden && !pfad.empty())
        ZuletztBenutztMelden(pfad);
}
