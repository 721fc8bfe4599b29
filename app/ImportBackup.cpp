// The monthly import backup: every exam an import pass files is filed a second time into
// "VelmorinBackup-Import-YYYY-MM.phf" in the backup folder of the options. The first pass of a
// month makes the month's database and makes last month's pair read-only. The backup database
// is opened for each use without a window and closed again; while the import opens or makes it,
// the database shows none of its own messages.
#include <ctime>
#include <set>
#include <string>

#include "app/ImportNotices.h"
#include "app/ScriptHandler.h"
#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/Document.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "ui/MessageDialog.h"

namespace {
constexpr int kWarnAbstand = 300;               // seconds between two warnings of a backup not working
constexpr int64_t kAbschlussAbstandMs = 10000;  // between two opens that settle the backup's mark
// A database the import cannot reach: its files, or its folder.
constexpr int kDateienNichtLesbarText = 55460;
constexpr int kOrdnerNichtErreichbarText = 55461;

// The notice that an open database cannot be reached: it stands without holding up the import,
// once while the trouble lasts, and is taken down once the database answers again. It names the
// folder only where the folder cannot be opened; where the folder answers, its files could not be
// read.
std::string UnerreichbarUrsache(const String_class& datenbank)
{
    return "database cannot be reached: " + std::string(datenbank);
}

std::string UnerreichbarText(const String_class& datenbank)
{
    const String_class ordner = datenbank.FolderOfPath();
    if (platform::IsFolder(std::string(ordner)))
        return Hinweistext(kDateienNichtLesbarText, {NameImHinweis(std::string(datenbank))});
    return Hinweistext(kOrdnerNichtErreichbarText,
                       {NameImHinweis(std::string(datenbank)), NameImHinweis(std::string(ordner))});
}

void UnerreichbarMelden(const String_class& datenbank)
{
    const std::time_t jetzt = std::time(nullptr);
    std::time_t& zuletzt = ImportMeldungen::Programm().unerreichbar;
    if (zuletzt != 0 && jetzt >= zuletzt && jetzt - zuletzt < kWarnAbstand &&
        NoticeCause_class::Told(UnerreichbarUrsache(datenbank)))
        return;
    zuletzt = jetzt;
    NoticeCause_class::Tell(UnerreichbarUrsache(datenbank), 0, UnerreichbarText(datenbank));
}

// The texts of the warnings that the backup is not working which may still stand.
std::set<std::string>& SicherungGemeldet()
{
    static std::set<std::string> gemeldet;  // GUI thread only
    return gemeldet;
}

// The run mode of a backup step for the life of the object.
class StillerSchritt {
public:
    StillerSchritt() : vorher_(Laufmodi::Programm().BackupImport) { Laufmodi::Programm().BackupImport = 1; }
    ~StillerSchritt() { Laufmodi::Programm().BackupImport = vorher_; }

private:
    int vorher_;
};

void Namen(String_class& name, String_class& stamm)
{
    if (Optionen_klasse* optionen = Laufmodi::Programm().Optionen) {
        name = optionen->BackupImportDateiname();
        stamm = optionen->BackupImportDateinameVormonat();
        return;
    }
    Optionen_klasse eigene;
    eigene.Einlesen();
    name = eigene.BackupImportDateiname();
    stamm = eigene.BackupImportDateinameVormonat();
}
}  // namespace

void SkriptHandler_klasse::WiederErreichbar(const String_class& datenbank)
{
    NoticeCause_class::Gone(UnerreichbarUrsache(datenbank));
}

String_class SkriptHandler_klasse::ImportBackupVorbereiten(const String_class& targetName)
{
    sicherungGescheitert_ = false;
    String_class name;
    String_class stamm;
    Namen(name, stamm);
    if (targetName == name)
        name = String_class();
    if (name.empty())
        return name;

    bool offen = false;
    bool gesperrt = false;
    bool andererSchreibt = false;
    {
        StillerSchritt still;
        VelmorinDatenbank_klasse datenbank;
        // A file an earlier version set aside and did not put back yet counts as standing.
        KeptFilesPutBack(name);
        if (platform::Exists(name)) {
            offen = datenbank.Oeffnen(name) == 1;
        } else if (datenbank.Neu() == 1) {
            String_class pfad = name;
            offen = datenbank.Speichern(pfad, 1) == 1;
            if (offen) {
                System_klasse::SchreibschutzSetzen((stamm + ".phf").c_str());
                System_klasse::SchreibschutzSetzen((stamm + ".phd").c_str());
            }
        }
        if (offen) {
            gesperrt = datenbank.IstSchreibgeschuetzt() != 0;
            andererSchreibt = !datenbank.FremderSchreiber().empty();
            // No writer claim can be made beside it: it cannot be written, as one not opened.
            if (datenbank.SchreiberFehlt() && !andererSchreibt)
                offen = false;
        }
        datenbank.Schliessen();
    }
    if (offen && andererSchreibt) {
        // Another program writes the backup for now: the copies wait for a later pass, without a
        // warning of their own.
        sicherungGescheitert_ = true;
        return String_class();
    }
    if (!offen) {
        // The import goes on without its backup (the copies wait for a later pass): the warning
        // stands without holding it up, and comes again only after a few minutes.
        sicherungGescheitert_ = true;
        std::time_t& zuletzt = ImportMeldungen::Programm().sicherungGescheitert;
        const std::time_t jetzt = std::time(nullptr);
        if (zuletzt == 0 || jetzt < zuletzt || jetzt - zuletzt >= kWarnAbstand) {
            zuletzt = jetzt;
            const std::string text = "The IMPORT-BACKUP is not working. Reason: the Backup-File...\n\n     " +
                                     NameImHinweis(std::string(name)) +
                                     "\n\n...could not be opened properly with write permission. Please "
                                     "check everything.";
            MessageDialog_class::WarningStanding(0, text);
            SicherungGemeldet().insert(text);
        }
        return String_class();
    }
    // The backup works again: what told it did not is over.
    for (const std::string& text : SicherungGemeldet())
        MessageDialog_class::TakeBackStanding(0, text);
    SicherungGemeldet().clear();
    return gesperrt ? String_class() : name;
}

int SkriptHandler_klasse::ImportBackupSchreiben(const String_class& name, Table_class& table)
{
    StillerSchritt still;
    VelmorinDatenbank_klasse datenbank;
    if (datenbank.Oeffnen(name) != 1)
        return 0;
    // A failed write is told by the import, once in a while, not by the files for every exam.
    datenbank.PhfDatei.FehlerAnzeigen() = 0;
    datenbank.PhdDatei.FehlerAnzeigen() = 0;
    // Opened for reading only (another program writes it, or it came back damaged), the backup
    // takes nothing: the copies wait, they are not taken for written.
    const int ergebnis = datenbank.IstSchreibgeschuetzt() ? 0 : datenbank.RohdatenEinfuegen(&table, 0, 0, 1);
    const bool geschrieben = ergebnis > 0 && datenbank.PhfDatei.SchreibFehler() == 0;
    datenbank.Schliessen();
    return geschrieben ? 1 : 0;
}

void SkriptHandler_klasse::AenderungenNachholen()
{
    String_class name;
    String_class stamm;
    Namen(name, stamm);
    bool backupOffen = false;
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
        auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
        if (!datenbank || !datenbank->Geoeffnet)
            continue;
        backupOffen = backupOffen || datenbank->Datenbankpfad == name;
        // A database another program wrote is written here once that one gave it up (its writer
        // claim is free); one whose claim another program took over is written here no more.
        datenbank->SchreiberPruefen();
        // Files that went with their folder are opened again once it answers; until then the
        // database takes no exam and the notice says why.
        if (!datenbank->DateienWiederAnbinden()) {
            UnerreichbarMelden(datenbank->Datenbankpfad);
            continue;
        }
        WiederErreichbar(datenbank->Datenbankpfad);
        if (!datenbank->IstSchreibgeschuetzt())
            datenbank->PhdDatei.AenderungNachholen();
    }
    if (name.empty() || backupOffen || platform::MonotonicMilliseconds() < naechsterAbschluss_)
        return;
    const String_class verzeichnis = name.FolderOfPath() + name.FileTitleOfPath() + ".phd";
    if (!PHD_File_klasse::AenderungOffen(verzeichnis))
        return;
    // Its writable open settles the mark.
    {
        StillerSchritt still;
        VelmorinDatenbank_klasse datenbank;
        if (datenbank.Oeffnen(name) == 1)
            datenbank.Schliessen();
    }
    if (PHD_File_klasse::AenderungOffen(verzeichnis))
        naechsterAbschluss_ = platform::MonotonicMilliseconds() + kAbschlussAbstandMs;
}
