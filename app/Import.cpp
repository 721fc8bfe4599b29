// The import of received exam files: one pass per idle tick takes at most 31 "gftemp" files of
// the exchange folder, files their exams into the target database and its monthly backup, and
// disposes of each file by what became of its exam:
// - in the target (inserted, or found there already): the file is deleted; one that cannot be
//   becomes ".filed-gftemp", never filed again, and a later pass deletes it;
// - the target could not take anything (none chosen, closed or write-protected meanwhile): the
//   file waits again as "gftemp";
// - refused for any other reason (the record limit, a failed write, an exception, an exam the
//   database cannot convert): the file is set aside as ".error-gftemp", with one notice per pass;
// - in the target, but its copy for the month's backup not written (a full disk, a backup folder
//   that cannot be reached): the file waits as ".backup-gftemp" until a later pass has written
//   the copy, which the backup's duplicate check keeps from being filed twice; a file marked as
//   leaving that copy to its device file (which waits for the backup folder too) is deleted.
// The pass's own notices about files (unreadable, set aside, not renamed, not deleted) stand on
// the screen without holding up the program, so later passes go on importing the other files.
// A file is deleted only once its exam is in a database. A file taken by a program that ended in
// the middle of a pass comes back marked as recovered; its exam is looked up in the target before
// it is inserted, so that it is never filed twice. A file that comes back under the name it waited
// under, with the bytes of an exam this program filed from there lately, is a share's echo of a
// file the pass removed while the share was still sending it (rclone's write cache): it is taken
// as a recovered one, filed only when the target does not hold its exam.
#include <sys/stat.h>
#include <unistd.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/ImportCheck.h"
#include "app/ImportNotices.h"
#include "app/ImportRecord.h"
#include "app/InterfaceManager.h"
#include "app/ReceiverManager.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "core/MemoryManager.h"
#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Table.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "formats/PhfRecord.h"
#include "formats/WorkNotice.h"
#include "platform/AtomicFile.h"
#include "platform/Beep.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/FreeName.h"
#include "platform/ReceivingTurns.h"
#include "platform/ShareClaim.h"
#include "platform/WorkFolders.h"
#include "shell/ProgramWindow.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
constexpr const char* kQuelle = ".\\Source\\Import";
// Received exams that cannot be written into the database or the import backup, or that wait for
// a database another program writes; a filed exam's file that could not be deleted.
constexpr int kNichtGeschriebenText = 55462;
constexpr int kSicherungNichtGeschriebenText = 55463;
constexpr int kWartenAufSchreiberText = 55464;
constexpr int kSpaeterGeloeschtText = 55465;
constexpr int kAnderesProgrammHaeltText = 55466;
constexpr const char* kWartendMuster = "*.gftemp";
constexpr const char* kAktivMuster = "*.gfactiv";
constexpr const char* kWartend = ".gftemp";
constexpr const char* kAktiv = ".gfactiv";
constexpr const char* kFehlerEndung = ".error-gftemp";
constexpr const char* kSicherungEndung = ".backup-gftemp";
constexpr const char* kSicherungMuster = "*.backup-gftemp";
// A file whose exam is filed (with its backup copy) but which could not be deleted: never filed
// again, deleted by a later pass.
constexpr const char* kErledigtEndung = ".filed-gftemp";
constexpr const char* kErledigtMuster = "*.filed-gftemp";
constexpr const char* kWiederMarke = GfRohdatFile_klasse::kWiederMarke;
constexpr int kMehrAls = 30;  // a pass takes at most 31 files
constexpr int kImportTaste = 40123;
constexpr int kReserveMeldung = 621;  // text id
constexpr int kReserveHilfe = 40020;
constexpr int kReserveNichtMoeglich = 55056;  // text id
// The mark the patient check of a linked database writes into a block it took.
constexpr int kLinkMarke = 32;
constexpr int kGrau = 16;
constexpr int kNichtLoeschbarText = 55073;
constexpr int kMeldungText = 40125;
constexpr int kMeldungWiederText = 40127;
constexpr int kAbgelegtText = 62400;
constexpr int kNotizSekunden = 3;
constexpr int kNotizAbstand = 30;
constexpr int kSchreibNotizAbstand = 300;       // seconds between two notices of a database not written
constexpr int64_t kSicherungAbstandMs = 60000;  // between two tries of a backup that failed

// While a pass holds files taken into work, its record stands in the pass's folder
// (app/ImportRecord.h): another computer, which cannot see this computer's claims on them, leaves
// them alone while it sees the record renewed.

// The files in work this program's pass took and gives back at its end: its own, whatever
// another computer's pass does meanwhile. The pass's only.
std::set<std::string>& EigeneZurueck()
{
    static std::set<std::string> pfade;
    return pfade;
}

Optionen_klasse* ProgrammOptionen()
{
    return Laufmodi::Programm().Optionen;
}

// The folder of the pass that runs, where it is another than the options' exchange folder.
std::string& DurchgangsOrdner()
{
    static std::string ordner;
    return ordner;
}

String_class Austausch()
{
    if (!DurchgangsOrdner().empty())
        return DurchgangsOrdner();
    if (Optionen_klasse* optionen = ProgrammOptionen())
        return optionen->AustauschVerzeichnis();
    Optionen_klasse eigene;
    eigene.Einlesen();
    return eigene.AustauschVerzeichnis();
}

// The path without its last extension.
std::string OhneEndung(const std::string& pfad)
{
    const std::size_t slash = pfad.rfind('/');
    const std::size_t punkt = pfad.rfind('.');
    return punkt == std::string::npos || (slash != std::string::npos && punkt < slash)
               ? pfad
               : pfad.substr(0, punkt);
}

bool DateiDa(const std::string& pfad)
{
    struct stat info {};
    return platform::BelowWorkFolder(pfad).Stat(info, false);
}

// A rename or removal of a file a pass took goes through its claim (platform::FileClaim::Change),
// so that a share that refuses to change a file the program holds open changes it all the same.
bool GenommeneAendern(std::map<std::string, platform::FileClaim>& ansprueche, const std::string& pfad,
                      const std::function<bool(std::string& nachher)>& aenderung)
{
    const auto anspruch = ansprueche.find(pfad);
    if (anspruch == ansprueche.end()) {
        std::string nachher;
        return aenderung(nachher);
    }
    return anspruch->second.Change(pfad, aenderung);
}

// The file becomes "<path without extension>.error-gftemp" (a file of that name goes first).
bool Beiseitelegen(const std::string& pfad)
{
    return platform::RenameOver(pfad, OhneEndung(pfad) + kFehlerEndung);
}

// The first regular file of the pattern not yet seen in this pass.
std::string ErsteDatei(const std::string& ordner, const char* muster, const std::set<std::string>& gesehen)
{
    for (const platform::DirEntry& eintrag : platform::FindEntries(ordner, muster)) {
        if (eintrag.isFolder || gesehen.count(eintrag.name))
            continue;
        return eintrag.name;
    }
    return std::string();
}

constexpr auto kEchoFrist = std::chrono::minutes(30);
// An exam that waits this long while another program receives (or half the writer claim's limit,
// where that is shorter) waits for a claim this program holds.
constexpr auto kWeichenNach = std::chrono::seconds(10);
constexpr std::size_t kEchoHoechstens = 4096;

// FNV-1a over the bytes.
uint64_t Summe(const std::vector<uint8_t>& bytes)
{
    uint64_t summe = 1469598103934665603ULL;
    for (const uint8_t byte : bytes)
        summe = (summe ^ byte) * 1099511628211ULL;
    return summe;
}

// The bytes of a file of exactly one raw exam block.
bool BlockLesen(const std::string& pfad, std::vector<uint8_t>& bytes)
{
    // Checked and read through one descriptor: a name swapped for a link in between is no block.
    std::string gelesen;
    if (!platform::ReadPlainFile(pfad, rohblock::kGroesse, gelesen) || gelesen.size() != rohblock::kGroesse)
        return false;
    bytes.assign(gelesen.begin(), gelesen.end());
    return true;
}

// True when the database lists the exam of the block (same patient, eye, exam date and time).
// The directory line of the exam in the database, -1 when it holds none.
int UntersuchungsZeile(VelmorinDatenbank_klasse& datenbank, const void* block)
{
    GFRohdaten_klasse roh(*static_cast<const GFRohBlock*>(block));
    roh.FormatSetzen(2);
    if (datenbank.PhfDatei.Record().UmwandlungVonGfRohdaten(roh) != 0)
        return -1;
    DuplikatSchluessel schluessel;
    schluessel.NurUntersuchung = 0;
    datenbank.PhfDatei.DuplikatSchluesselFuellen(schluessel);
    return datenbank.PhdDatei.EintragSuchen(schluessel);
}

bool UntersuchungVorhanden(VelmorinDatenbank_klasse& datenbank, const void* block)
{
    return UntersuchungsZeile(datenbank, block) >= 0;
}

// The exams a pass filed, selected in the target's list, the last of them current and in view.
void NeueAuswaehlen(VelmorinDatenbank_klasse& ziel, const Table_class& gesammelt)
{
    auto* fenster = dynamic_cast<TestlisteFenster_klasse*>(ziel.TestlisteFenster());
    TestlisteListe_klasse* liste = fenster ? fenster->Liste() : nullptr;
    if (!liste)
        return;
    std::vector<int> zeilen;
    Table_class::Pos pos = gesammelt.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* block = nullptr;
        gesammelt.GetNextAssoc(pos, schluessel, block);
        const int zeile = block ? UntersuchungsZeile(ziel, block) : -1;
        if (zeile >= 0)
            zeilen.push_back(zeile);
    }
    if (zeilen.empty())
        return;
    std::sort(zeilen.begin(), zeilen.end());
    liste->SelektionPufferEntleeren();
    for (const int zeile : zeilen)
        liste->Selektieren(zeile, 0, 1);
    liste->ZeileSichtbarMachen(zeilen.back());
    fenster->StatusAktualisieren();
}

// The database is still open in the program (a modal step may have closed it).
bool Gueltig(const VelmorinDatenbank_klasse* datenbank)
{
    for (const Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken())
        if (offen == datenbank)
            return true;
    return false;
}

// The session ended (a dialog of the pass may have run while it did): the pass touches no window
// and files nothing more; its files go back to waiting.
bool SitzungVorbei()
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    return app && app->SitzungBeendet();
}

ProgrammFenster_klasse* Fenster()
{
    return ProgrammFenster_klasse::Hauptfenster();
}

void Taste(int zustand)
{
    ProgrammFenster_klasse::TasteSetzen(kImportTaste, zustand);
}

QWidget* AktivesKind()
{
    ProgrammFenster_klasse* fenster = Fenster();
    QMdiSubWindow* kind = fenster ? fenster->Client()->activeSubWindow() : nullptr;
    return kind ? kind->widget() : nullptr;
}

// The import notice on show: a new one takes its place, its timer ends it.
WorkNotice_class* sichtbareNotiz = nullptr;

// The import notice: the count (when above 0), two blanks and the text, over the main window
// for three seconds; the pass does not wait for it.
void ImportMeldungZeigen(int anzahl, int textId)
{
    String_class text;
    text.LoadText(textId);
    if (anzahl > 0)
        text = String_class(static_cast<long>(anzahl)) + "  " + text;
    delete sichtbareNotiz;
    sichtbareNotiz = new WorkNotice_class(0, text);
    WorkNotice_class* notiz = sichtbareNotiz;
    QTimer::singleShot(kNotizSekunden * 1000, [notiz] {
        if (sichtbareNotiz == notiz) {
            delete sichtbareNotiz;
            sichtbareNotiz = nullptr;
        }
    });
}

// The cause of the notice that received exams cannot be written into a database or its backup.
std::string SchreibfehlerUrsache(const String_class& datenbank, bool sicherung)
{
    return (sicherung ? "import backup not written: " : "import not written: ") + std::string(datenbank);
}

// Received exams were written into the database (its backup): that they could not be is over.
void SchreibenGelungen(const String_class& datenbank, bool sicherung)
{
    NoticeCause_class::Gone(SchreibfehlerUrsache(datenbank, sicherung));
}

// The notice that a database cannot be written (a full disk, a folder made read-only): it names
// the folder and stands without holding up the import, once in a few minutes at most.
void SchreibfehlerMelden(const String_class& datenbank, bool sicherung)
{
    const std::time_t jetzt = std::time(nullptr);
    std::time_t& zuletzt = ImportMeldungen::Programm().schreibfehler[sicherung ? 1 : 0];
    if (zuletzt != 0 && jetzt - zuletzt < kSchreibNotizAbstand && jetzt >= zuletzt)
        return;
    zuletzt = jetzt;
    // The cause is not known here: a full disk, a folder made read-only, a file another program
    // holds open (a share refuses to replace it then). It goes once the exams are written there.
    NoticeCause_class::Tell(SchreibfehlerUrsache(datenbank, sicherung), 0,
                            Hinweistext(sicherung ? kSicherungNichtGeschriebenText : kNichtGeschriebenText,
                                        {NameImHinweis(std::string(datenbank)),
                                         NameImHinweis(std::string(datenbank.FolderOfPath()))}));
}

// The standing notices of open databases that another program writes (on this computer or
// another one) while received exams wait for a database to take them: each names the database
// and the computer that writes it, and goes once the exams do not wait for it any more (it can be
// written here now, it was closed, or no exam waits). GUI thread.
void FremdGeschriebenMelden(bool warten)
{
    static std::map<std::string, std::string> gezeigt;
    std::map<std::string, std::string> jetzt;
    if (warten) {
        for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
            auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
            if (!datenbank || !datenbank->Geoeffnet ||
                (datenbank->FremderSchreiber().empty() && !datenbank->SchreiberFehlt()))
                continue;
            // Why it is read-only here, by the writer claim's file and the account that owns it
            // beside the computer it names (any account of the group may keep one renewed).
            jetzt[datenbank->Datenbankpfad] =
                Hinweistext(kWartenAufSchreiberText, {datenbank->SchreibschutzGrund()});
        }
    }
    for (const auto& [name, text] : gezeigt) {
        const auto bleibt = jetzt.find(name);
        if (bleibt == jetzt.end() || bleibt->second != text)
            MessageDialog_class::TakeBackStanding(0, text);
    }
    for (const auto& [name, text] : jetzt) {
        const auto stand = gezeigt.find(name);
        if (stand == gezeigt.end() || stand->second != text)
            MessageDialog_class::WarningStanding(0, text);
    }
    gezeigt = std::move(jetzt);
}

// The file messages of a database silenced for the life of the object: the import tells of a
// failed write itself.
class LeiseDateien {
public:
    explicit LeiseDateien(VelmorinDatenbank_klasse& datenbank) : datenbank_(datenbank)
    {
        datenbank_.PhfDatei.FehlerAnzeigen() = 0;
        datenbank_.PhdDatei.FehlerAnzeigen() = 0;
    }
    ~LeiseDateien()
    {
        datenbank_.PhfDatei.FehlerAnzeigen() = 1;
        datenbank_.PhdDatei.FehlerAnzeigen() = 1;
    }
    LeiseDateien(const LeiseDateien&) = delete;
    LeiseDateien& operator=(const LeiseDateien&) = delete;

private:
    VelmorinDatenbank_klasse& datenbank_;
};

void HauptfensterNachVorne()
{
    if (ProgrammFenster_klasse* fenster = Fenster()) {
        fenster->raise();
        fenster->activateWindow();
    }
}

// The patient data of every exam that arrived without a patient name, asked for in the
// patient-data dialog; what the user enters goes into the exam's block before it is filed. A
// cancelled dialog leaves the exam as it came.
void NamenErfragen(Table_class& gesammelt)
{
    std::vector<uint8_t*> ohneNamen;
    Table_class::Pos pos = gesammelt.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        gesammelt.GetNextAssoc(pos, schluessel, wert);
        auto* block = static_cast<uint8_t*>(wert);
        if (!block)
            continue;
        String_class name = rohblock::LiesText(block, rohblock::kPatientName, rohblock::kPatientNameWidth);
        name.RemoveInvalidNameChars(0);
        if (name.TrimIsEmpty())
            ohneNamen.push_back(block);
    }
    Application_class* app = Application_class::Instance();
    for (uint8_t* block : ohneNamen) {
        PatientenDatenDialog_klasse dialog(1, app ? app->MainWindow() : nullptr);
        dialog.RohdatenSetzen(block);
        // The options ask the user for the names: the dialog is the user's work.
        ReceivingScope_klasse::Benutzerdialog benutzer;
        dialog.DoModal();
    }
}
// A block of the program's memory holding the exam (in its raw form), under its handle, with the
// file's path; null when there is no memory for it.
uint8_t* BlockAnlegen(GFRohdaten_klasse& exam, const std::string& path, int32_t& handle)
{
    if (!exam.Kopf())
        return nullptr;
    MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
    auto* block = static_cast<uint8_t*>(speicher.Alloc(rohblock::kGroesse, 1));
    if (!block)
        return nullptr;
    std::memcpy(block, exam.Kopf()->data(), rohblock::kGroesse);
    handle = speicher.MemoryHandleAusPointer(block);
    platform::SchreibI32(block, rohblock::kBlockHandle, handle);
    platform::SchreibI32(block, 24, 1);
    platform::SchreibI32(block, 28, 1);
    std::memset(block + rohblock::kFileName, 0, rohblock::kFileNameWidth);
    std::memcpy(block + rohblock::kFileName, path.data(),
                std::min<std::size_t>(path.size(), rohblock::kFileNameWidth - 1));
    return block;
}

// Every entry of `quelle` entered into `ziel` under the same key.
void AllesHinzufuegen(Table_class& ziel, const Table_class& quelle)
{
    quelle.ForEach([&](int32_t schluessel, void* wert) { ziel.Add(schluessel, wert); });
}

// The bytes of a raw exam file, read and checked as the import takes it (on the tick's worker:
// nothing of the program's memory is touched).
bool BlockHolen(const std::string& pfad, std::vector<uint8_t>& bytes)
{
    // A receiver names its exam file after the exam; one without a name (".gftemp") came from a
    // conversion that read no exam and is never filed.
    const std::size_t schnitt = pfad.find_last_of("/\\");
    if (pfad.compare(schnitt == std::string::npos ? 0 : schnitt + 1, 1, ".") == 0)
        return false;
    return BlockLesen(pfad, bytes) && ImportBlockPruefen(bytes.data(), bytes.size());
}

// The exam of a block BlockHolen gave (GUI thread: the exam's blocks are the memory manager's).
bool ExamAusBlock(const std::vector<uint8_t>& bytes, GFRohdaten_klasse& exam)
{
    std::array<uint8_t, rohblock::kGroesse> block{};
    if (bytes.size() != block.size())
        return false;
    std::memcpy(block.data(), bytes.data(), block.size());
    exam = block;
    if (!exam.Kopf())
        return false;
    exam.FormatSetzen(2);
    return exam.Block() != nullptr;
}
}  // namespace

bool SkriptHandler_klasse::Echo(const std::string& pfad, uint64_t summe)
{
    const auto jetzt = std::chrono::steady_clock::now();
    while (!zuletztAbgelegt_.empty() &&
           (zuletztAbgelegt_.size() > kEchoHoechstens || jetzt - zuletztAbgelegt_.front().wann > kEchoFrist))
        zuletztAbgelegt_.pop_front();
    return std::any_of(zuletztAbgelegt_.begin(), zuletztAbgelegt_.end(),
                       [&](const Abgelegt& a) { return a.summe == summe && a.pfad == pfad; });
}

SkriptHandler_klasse::ImportEintrag* SkriptHandler_klasse::PufferListeEintragEinfuegen(
    GFRohdaten_klasse& exam, Table_class& table, String_class path)
{
    try {
        exam.FormatSetzen(1);
        if (!exam.Kopf())
            return nullptr;
        MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
        int32_t handle = 0;
        uint8_t* block = BlockAnlegen(exam, path, handle);
        if (!block) {
            FehlerMelden(-1, "PufferListeEintragEinfuegen", kQuelle, 2210);
            return nullptr;
        }
        if (table.GetAt(handle)) {
            FehlerMelden(-2, "PufferListeEintragEinfuegen", kQuelle, 2231);
            speicher.Free(block);
            return nullptr;
        }
        void* wert = block;
        table.Add(handle, wert);
        ImportEintrag& eintrag = eintraege_[handle];
        eintrag = ImportEintrag{block, path, path.find(kWiederMarke) != std::string::npos, {}, 0};
        return &eintrag;
    } catch (...) {
        FehlerMelden(-4, "PufferListeEintragEinfuegen", kQuelle, 2240);
        return nullptr;
    }
}

int SkriptHandler_klasse::ImportPufferFreigeben(Table_class& table, int deleteFiles)
{
    std::vector<std::string> pfade;
    if (deleteFiles)
        table.ForEach([&](int32_t schluessel, void*) {
            const auto eintrag = eintraege_.find(schluessel);
            if (eintrag != eintraege_.end())
                pfade.push_back(eintrag->second.pfad);
        });
    std::string geblieben;
    int fehler = 0;  // why the file that stayed could not be removed
    if (!pfade.empty())
        ImAustausch(Austausch(), [&] {
            for (const std::string& pfad : pfade) {
                int warum = 0;
                GenommeneAendern(ansprueche_, pfad, [&](std::string&) {
                    const bool weg = platform::RemoveTempFile(pfad);
                    warum = weg ? 0 : errno;
                    return weg;
                });
                if (DateiDa(pfad)) {
                    geblieben = pfad;
                    fehler = warum;
                    // Its exam is filed: marked so, it is never filed again, and a later pass deletes it.
                    GenommeneAendern(ansprueche_, pfad, [&](std::string& nachher) {
                        nachher = OhneEndung(pfad) + kErledigtEndung;
                        return platform::RenameOver(pfad, nachher);
                    });
                }
            }
        });
    MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
    while (!table.IsEmpty()) {
        Table_class::Pos pos = table.GetStartPosition();
        int32_t schluessel = 0;
        void* wert = nullptr;
        table.GetNextAssoc(pos, schluessel, wert);
        table.Remove(schluessel);
        const auto eintrag = eintraege_.find(schluessel);
        if (eintrag != eintraege_.end())
            eintraege_.erase(eintrag);
        if (wert)
            speicher.Free(wert);
    }
    if (!geblieben.empty()) {
        // The permission advice only where a permission refused the removal; else the cause met.
        std::string ursache;
        if (fehler == EACCES || fehler == EPERM)
            ursache = "\n\nCheck write permission in the EXCHANGE DIRECTORY !";
        else if (fehler == EBUSY || fehler == ETXTBSY)
            ursache = "\n\n" + Hinweistext(kAnderesProgrammHaeltText);
        else if (fehler != 0)
            ursache = "\n\n(" + std::string(std::strerror(fehler)) + ")";
        const std::string text = "\n\nFile name:   " + NameImHinweis(geblieben) + "\n\n" +
                                 Hinweistext(kSpaeterGeloeschtText) + ursache;
        erledigtGemeldet_[geblieben] = text;
        MessageDialog_class::WarningStanding(kNichtLoeschbarText, text);
    }
    return geblieben.empty() ? 1 : 0;
}

void SkriptHandler_klasse::Verbleiben(const ImportEintrag& eintrag, Verbleib verbleib,
                                      std::vector<std::string>& fehler)
{
    switch (verbleib) {
        case Verbleib::Loeschen:
            break;  // ImportPufferFreigeben deletes it
        case Verbleib::Zurueck:
            GenommeneAendern(ansprueche_, eintrag.pfad, [&](std::string& nachher) {
                return platform::MoveToFreeName(eintrag.pfad, OhneEndung(eintrag.pfad) + kWartend, nachher);
            });
            break;
        case Verbleib::Fehler:
            if (GenommeneAendern(ansprueche_, eintrag.pfad, [&](std::string& nachher) {
                    nachher = OhneEndung(eintrag.pfad) + kFehlerEndung;
                    return Beiseitelegen(eintrag.pfad);
                }))
                fehler.push_back(OhneEndung(eintrag.pfad) + kFehlerEndung);
            break;
        case Verbleib::Sicherung: {
            // Should the file not move, it stays taken and comes back as recovered: its exam is
            // found in the database then and goes to the backup all the same.
            GenommeneAendern(ansprueche_, eintrag.pfad, [&](std::string& nachher) {
                return platform::MoveToFreeName(eintrag.pfad, OhneEndung(eintrag.pfad) + kSicherungEndung,
                                                nachher);
            });
            break;
        }
    }
}

// While a pass of another computer runs (its record), whose claims cannot be seen here, only this
// program's own files go back.
int SkriptHandler_klasse::VerwaisteDateienZurueckgeben()
{
    return VerwaisteZurueckgebenIn(Austausch());
}

int SkriptHandler_klasse::VerwaisteZurueckgebenIn(const std::string& ordner)
{
    std::set<std::string> eigene;
    for (const auto& [schluessel, eintrag] : eintraege_)
        eigene.insert(eintrag.pfad);
    int zurueck = 0;
    // The files in work are listed before the records of other computers' passes are looked at:
    // a pass writes its record before it takes a file, so a file listed here that another
    // computer took has its record standing.
    const std::vector<platform::DirEntry> aktive = platform::FindEntries(ordner, kAktivMuster);
    const bool fremd = !aktive.empty() && durchgangsvermerk::FremderDurchgang(ordner);
    for (const platform::DirEntry& datei : aktive) {
        const std::string pfad = ordner + datei.name;
        if (datei.isFolder || eigene.count(pfad) || ansprueche_.count(pfad))
            continue;
        // A file whose taker still runs is in work there; held while it moves, so that no
        // other program gives it back at the same time. One that no program of this computer
        // claims may be in work on another computer while a pass runs there.
        platform::FileClaim anspruch;
        if (!anspruch.Take(pfad) || (fremd && !EigeneZurueck().count(pfad)))
            continue;
        std::string stamm = OhneEndung(pfad);
        if (stamm.find(kWiederMarke) == std::string::npos)
            stamm += kWiederMarke;
        std::string vergeben;
        if (anspruch.Change(pfad, [&](std::string& nachher) {
                return platform::MoveToFreeName(pfad, stamm + kWartend, vergeben) &&
                       !(nachher = vergeben).empty();
            })) {
            ++zurueck;
            qInfo("Import: %s was left taken by a program that ended; it waits again as %s", pfad.c_str(),
                  vergeben.c_str());
        }
    }
    return zurueck;
}

int SkriptHandler_klasse::ImportRoutine()
{
    // Whether the last pass was left for a poll under way (below); a pass that ends sooner is
    // left for nothing.
    if (importLaeuft_)
        return 0;  // a pass under way lets the window work while it waits for a share
    const bool nachholen = std::exchange(turnVerpasst_, false);
    // Windows that only inform or ask about something else hold nothing up; a database changed
    // under a dialog is not filed into meanwhile.
    if (Zustand().NurLesenModus || Laufmodi::Programm().NurLesen ||
        ReceivingScope_klasse::DatenbankArbeit::Laeuft() || SitzungVorbei())
        return 0;
    // The options file lies in the program's exchange folder: read on the worker.
    if (Optionen_klasse* optionen = ProgrammOptionen()) {
        Optionen_klasse::DateiStand datei;
        ImAustausch(System_klasse::ExchangeVerzeichnis(), [&] { datei = optionen->DateiHolen(); });
        optionen->Einlesen(datei);
    }
    ReceiverManager_klasse* manager = ReceiverManager_klasse::Programm();
    const int konfiguriert =
        manager ? manager->EmpfaengerKonfiguriert() : ReceiverManager_klasse().EmpfaengerKonfiguriert();
    if (konfiguriert != letzteEmpfaengerAntwort_)
        if (ProgrammFenster_klasse* fenster = Fenster())
            fenster->ToolbarZustandAktualisieren();
    letzteEmpfaengerAntwort_ = konfiguriert;
    // Only the program that receives files from the exchange folder (beside it, the main program of
    // the computer whose agent receives): one that stepped back, or that started while another
    // computer's program receives, leaves every exam to that one until it binds itself. Whether or
    // not it has receivers set up, it gives that one the claims of the databases the exams go into:
    // its start, an open after a share's return or a Save As may have made them its own.
    const bool anderswo =
        manager ? manager->AnderswoEmpfangen() : ReceiverManager_klasse().AnderswoEmpfangen();
    AnderemEmpfaengerWeichen(anderswo);
    if (!konfiguriert || anderswo) {
        // What its passes told of the exams that wait is no longer this program's to tell.
        Taste(kGrau);
        FremdGeschriebenMelden(false);
        TorvaleApplikation_klasse::WartendeDatenErledigt();
        return 0;
    }
    // Bound in the folder used while the share was away: the share's exams are taken up only once
    // this program has bound there (the tick's binding decision comes after this pass).
    if (manager && manager->AnderenOrtsGebunden())
        return 0;
    // The receiver plug-ins poll on threads of their own. The pass waits a moment for a poll under
    // way (whose exam file may not have its marks yet), never longer: the window would. Left, it
    // tries again within a tenth of a second, and has its turn once that poll ends, since polls
    // that have not begun wait for it: the exams a poll wrote are filed right after it. Those
    // tries only look: the window does not wait at each of them through a long poll.
    std::unique_lock<std::mutex> keinAbruf =
        platform::ReceivingTurns::OfProcess().PassTurn(std::chrono::milliseconds(nachholen ? 0 : 200));
    turnVerpasst_ = !keinAbruf.owns_lock();
    if (turnVerpasst_)
        return 0;
    // Whatever the pass meets is told in notices that stand: nobody may be at the computer.
    ReceivingScope_klasse empfang("import pass");
    LetzteImportAnzahl = 0;
    // Exams received in the default exchange folder while the options' folder could not be used
    // (a share away), and their backup copies that wait, are filed and written from there once it
    // can be used again: a pass of their own follows.
    const std::string eigener = System_klasse::ExchangeVerzeichnis();
    bool auchEigener = false;
    if (std::string(Austausch()) != eigener)
        ImAustausch(eigener, [&] {
            auchEigener = !ErsteDatei(eigener, kWartendMuster, {}).empty() ||
                          !ErsteDatei(eigener, kSicherungMuster, {}).empty();
        });
    const int ergebnis = Durchlauf();
    if (auchEigener && !SitzungVorbei()) {
        DurchgangsOrdner() = eigener;
        Durchlauf();
        DurchgangsOrdner().clear();
    }
    return ergebnis;
}

void SkriptHandler_klasse::AnderemEmpfaengerWeichen(bool anderswo)
{
    const auto offeneHolen = [] {
        std::vector<VelmorinDatenbank_klasse*> offen;
        for (Datenbank_klasse* datenbank : Datenbank_klasse::OffeneDatenbanken())
            if (auto* velmorin = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank);
                velmorin && velmorin->Geoeffnet)
                offen.push_back(velmorin);
        return offen;
    };
    std::vector<VelmorinDatenbank_klasse*> offene = offeneHolen();
    // The window's title tells whether a database opened again is written here.
    const auto titel = [](bool geoeffnet) {
        if (geoeffnet)
            if (ProgrammFenster_klasse* fenster = Fenster())
                fenster->TitelAktualisieren();
    };
    // What was given way is taken again as any free claim is, here also where this program has no
    // receivers (its passes, which take them otherwise, do not run then); with `nurFrei`, only a
    // claim that no program holds now.
    const auto zuruecknehmen = [&](bool nurFrei) {
        // On a timer with nobody at the computer: what the opens tell stands.
        ReceivingScope_klasse empfang("writer claim taken again");
        bool geoeffnet = false;
        for (VelmorinDatenbank_klasse* datenbank : offene) {
            if (!datenbank->SchreiberGewichen())
                continue;
            platform::ShareClaim::Holder halter;
            if (nurFrei &&
                platform::ShareClaim::LiveHolder(
                    VelmorinDatenbank_klasse::SchreiberAnspruch(datenbank->Basispfad + ".phd"), halter))
                continue;
            datenbank->SchreiberWeichen(false);
            geoeffnet = datenbank->SchreiberPruefen() || geoeffnet;
        }
        titel(geoeffnet);
    };
    if (!anderswo) {
        // This program files again, or nobody else receives.
        wartendGesehen_.clear();
        zuruecknehmen(false);
        return;
    }
    String_class backup;
    if (Optionen_klasse* optionen = ProgrammOptionen()) {
        backup = optionen->BackupImportDateiname();
    } else {
        Optionen_klasse eigene;
        eigene.Einlesen();
        backup = eigene.BackupImportDateiname();
    }
    const auto geben = [&](VelmorinDatenbank_klasse* datenbank) {
        return (!datenbank->IstSchreibgeschuetzt() && datenbank->PhfDatei.Datei() &&
                datenbank->PhdDatei.Datei()) ||
               (!backup.empty() && datenbank->Datenbankpfad == backup) || datenbank->SchreiberGewichen();
    };
    // Nothing open here whose claim this program holds or gave way (a computer that views what
    // another writes): the exchange folder is not looked at, and an exam's wait counts from when
    // there is.
    if (std::none_of(offene.begin(), offene.end(), geben)) {
        wartendGesehen_.clear();
        return;
    }
    // An exam that waits longer than a pass of the receiver takes: that one cannot file it, as
    // this program holds the claim of the database it files into.
    const std::string ordner = Austausch();
    std::vector<platform::DirEntry> wartend;
    ImAustausch(ordner, [&] { wartend = platform::FindEntries(ordner, kWartendMuster); });
    // The window answered while the folder did not: a database may have closed meanwhile.
    offene = offeneHolen();
    const auto jetzt = std::chrono::steady_clock::now();
    // Longer than a pass of the receiver takes, and well inside the claim's limit, within which
    // the receiver then files it.
    const auto weichenNach = std::min<std::chrono::steady_clock::duration>(
        kWeichenNach, std::chrono::milliseconds(int64_t{platform::ShareClaim::LimitSeconds()} * 500));
    std::map<std::string, std::chrono::steady_clock::time_point> gesehen;
    bool lange = false;
    for (const platform::DirEntry& datei : wartend) {
        if (datei.isFolder)
            continue;
        const auto vorher = wartendGesehen_.find(datei.name);
        const auto seit = vorher != wartendGesehen_.end() ? vorher->second : jetzt;
        gesehen[datei.name] = seit;
        lange = lange || jetzt - seit >= weichenNach;
    }
    wartendGesehen_ = std::move(gesehen);
    if (!lange) {
        // No exam waits for long: the receiver files what arrives, under the claims it took or
        // into a database of its own. A claim given way stays so while another program holds it;
        // one still free is of a database the receiver does not file into (given way while its
        // exams waited for another cause: it had no database open, say), and is taken again, so
        // that no database stays write-protected here beyond that cause.
        zuruecknehmen(true);
        return;
    }
    String_class programm;
    String_class computer;
    System_klasse::PollingEmpfaengerLesen(ordner, programm, computer, nullptr);
    ReceivingScope_klasse empfang("writer claim given way");
    bool geoeffnet = false;
    for (VelmorinDatenbank_klasse* datenbank : offene) {
        if (geben(datenbank))
            geoeffnet = datenbank->SchreiberWeichen(
                            true, computer.IsBlank() ? std::string("?") : std::string(computer)) ||
                        geoeffnet;
    }
    titel(geoeffnet);
}

int SkriptHandler_klasse::Durchlauf()
{
    importLaeuft_ = true;
    // Whatever leaves the pass, the next one runs.
    const auto laeuftNicht = qScopeGuard([this] { importLaeuft_ = false; });
    const std::string ordner = Austausch();

    Table_class gesammelt;
    std::map<int32_t, Verbleib> verbleib;
    std::vector<std::string> abgelegt;
    // Files taken whose exam the program could not take up: set aside at the end.
    std::vector<std::string> unlesbarGenommen;

    // The common end: every block freed, every file of this pass where its fate puts it, and
    // every taken file no pass owns back to waiting.
    auto ende = [&] {
        // An exam file marked so leaves its copy for the backup to its device file, which waits for
        // the backup folder itself: once filed, it goes.
        for (const auto& [schluessel, eintrag] : eintraege_) {
            const auto v = verbleib.find(schluessel);
            if (v != verbleib.end() && v->second == Verbleib::Sicherung &&
                eintrag.pfad.find(GfRohdatFile_klasse::kSicherungFolgtMarke) != std::string::npos)
                v->second = Verbleib::Loeschen;
        }
        // The files go where their fate puts them; calls towards the exchange folder.
        ImAustausch(ordner, [&] {
            for (const auto& [schluessel, eintrag] : eintraege_) {
                const auto v = verbleib.find(schluessel);
                if (v == verbleib.end() || v->second != Verbleib::Loeschen)
                    Verbleiben(eintrag, v == verbleib.end() ? Verbleib::Zurueck : v->second, abgelegt);
            }
            for (const std::string& pfad : unlesbarGenommen)
                GenommeneAendern(ansprueche_, pfad, [&](std::string& nachher) {
                    nachher = OhneEndung(pfad) + kFehlerEndung;
                    return Beiseitelegen(pfad);
                });
        });
        // The files of the exams filed are remembered by the name they waited under, for a share
        // that puts one back.
        for (const auto& [schluessel, eintrag] : eintraege_) {
            const auto v = verbleib.find(schluessel);
            if (v != verbleib.end() &&
                (v->second == Verbleib::Loeschen || v->second == Verbleib::Sicherung) &&
                !eintrag.wartend.empty())
                zuletztAbgelegt_.push_back(
                    {eintrag.wartend, eintrag.summe, std::chrono::steady_clock::now()});
        }
        // Only the files to delete are still under their taken name.
        Table_class loeschen;
        Table_class behalten;
        for (const auto& [schluessel, eintrag] : eintraege_) {
            const auto v = verbleib.find(schluessel);
            void* wert = eintrag.block;
            (v != verbleib.end() && v->second == Verbleib::Loeschen ? loeschen : behalten)
                .Add(schluessel, wert);
        }
        ImportPufferFreigeben(loeschen, 1);
        ImportPufferFreigeben(behalten, 0);
        eintraege_.clear();
        gesammelt.RemoveAll();
        if (!abgelegt.empty()) {
            std::string liste;
            for (const std::string& pfad : abgelegt)
                liste += "\n" + NameImHinweis(pfad);
            MessageDialog_class::WarningStanding(kAbgelegtText, "\n" + liste);
        }
        // Every file of this pass is where it belongs: the claims go, and a file the pass took
        // but could not enter goes back with the orphans.
        ImAustausch(ordner, [&] {
            for (const auto& [pfad, anspruch] : ansprueche_)
                EigeneZurueck().insert(pfad);
            ansprueche_.clear();
            durchgangsvermerk::Entfernen();
            VerwaisteZurueckgebenIn(ordner);
            EigeneZurueck().clear();
        });
        unlesbarGenommen.clear();
        return 0;
    };

    // Whatever goes wrong, the pass ends through the common end: no file stays taken and the
    // next tick runs again.
    try {
        // A file told as not deleted that a later pass removed: the notice goes.
        std::vector<std::string> weg;
        ImAustausch(ordner, [&] {
            ErledigteEntfernen(ordner);
            for (const auto& [datei, text] : erledigtGemeldet_)
                if (!DateiDa(datei) && !DateiDa(OhneEndung(datei) + kErledigtEndung))
                    weg.push_back(datei);
        });
        for (const std::string& datei : weg) {
            MessageDialog_class::TakeBackStanding(kNichtLoeschbarText, erledigtGemeldet_[datei]);
            erledigtGemeldet_.erase(datei);
        }
        AenderungenNachholen();
        Durchgang(ordner, gesammelt, verbleib, unlesbarGenommen);
        WartendeSicherungenSchreiben(ordner);
        return ende();
    } catch (...) {
        FehlerMelden(-2, "ImportRoutine", kQuelle, 2121);
        return ende();
    }
}

void SkriptHandler_klasse::ReserveAblegen(InterfaceManager_klasse& link, Table_class& gesammelt,
                                          std::map<int32_t, Verbleib>& verbleib, const String_class& backup)
{
    // The patient check marks every exam it took for the linked patient (byte 32); the others
    // left the table. Until they are in the reserve database they count as refused.
    Table_class reserveSatz;
    for (const auto& [schluessel, eintrag] : eintraege_) {
        auto v = verbleib.find(schluessel);
        if (!gesammelt.GetAt(schluessel) && (v == verbleib.end() || v->second == Verbleib::Fehler) &&
            platform::LiesI32(static_cast<const uint8_t*>(eintrag.block), kLinkMarke) == 0) {
            void* wert = eintrag.block;
            reserveSatz.Add(schluessel, wert);
            verbleib[schluessel] = Verbleib::Fehler;
        }
    }
    if (reserveSatz.IsEmpty())
        return;
    VelmorinDatenbank_klasse* reserve = link.Testliste();
    if (!reserve)
        link.TestlisteErstellen(&reserve);
    if (!reserve || !Gueltig(reserve) || reserve->IstSchreibgeschuetzt()) {
        // The exams stay refused (kept as error files); the user hears why.
        if (reserve && Gueltig(reserve))
            MessageKleinerDialog_class::Information(kReserveNichtMoeglich, "", 0, "", 0, 0);
        else
            MessageKleinerDialog_class::Warning(kReserveNichtMoeglich, "", 0, "", 0, 0);
        return;
    }
    Table_class einfuegen;
    AllesHinzufuegen(einfuegen, reserveSatz);
    reserve->RohdatenEinfuegen(&einfuegen, 0, 0, 1);
    Table_class::Pos pos = reserveSatz.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        reserveSatz.GetNextAssoc(pos, schluessel, wert);
        if (einfuegen.GetAt(schluessel) || (Gueltig(reserve) && UntersuchungVorhanden(*reserve, wert)))
            verbleib[schluessel] = Verbleib::Loeschen;
    }
    SicherungSchreiben(backup, reserveSatz, verbleib);
    MessageKleinerDialog_class::Information(kReserveMeldung, "", kReserveHilfe, "", 0, 0);
}

bool SkriptHandler_klasse::Durchgang(const std::string& ordner, Table_class& gesammelt,
                                     std::map<int32_t, Verbleib>& verbleib,
                                     std::vector<std::string>& unlesbarGenommen)
{
    bool leer = true;
    ImAustausch(ordner, [&] { leer = ErsteDatei(ordner, kWartendMuster, {}).empty(); });
    if (leer) {
        Taste(kGrau);
        FremdGeschriebenMelden(false);
        TorvaleApplikation_klasse::WartendeDatenErledigt();
        return true;
    }
    // A database another program writes is no target: the exams wait for it, and the notice says
    // who writes it.
    const bool zielVorhanden = TorvaleApplikation_klasse::ZieldatenbankVorhanden() != 0;
    FremdGeschriebenMelden(!zielVorhanden);
    if (!zielVorhanden)
        return true;

    // Collect, on the tick's worker; the pass's record stands before the first file is taken.
    struct Genommen {
        std::string pfad;   // as it waited
        std::string aktiv;  // in work
        std::vector<uint8_t> bytes;
        platform::FileClaim anspruch;
    };
    std::vector<Genommen> genommen;
    std::vector<std::string> unlesbar;
    std::string nichtUmbenannt;
    ImAustausch(ordner, [&] {
        durchgangsvermerk::Setzen(ordner);
        std::set<std::string> gesehen;
        for (;;) {
            const std::string name = ErsteDatei(ordner, kWartendMuster, gesehen);
            if (name.empty())
                break;
            gesehen.insert(name);
            const std::string pfad = ordner + name;
            std::vector<uint8_t> bytes;
            if (!BlockHolen(pfad, bytes)) {
                unlesbar.push_back(pfad);
                Beiseitelegen(pfad);
                continue;
            }
            // Claimed before it is renamed, so that no other program ever meets it taken and
            // unclaimed; one that another program is taking right now is left to it. A work name
            // that something else holds (another account's link or file) is left to it: the file
            // goes into work under the first free name after it.
            platform::FileClaim anspruch;
            if (!anspruch.Take(pfad))
                continue;
            std::string aktiv;
            if (!anspruch.Change(pfad, [&](std::string& nachher) {
                    return platform::MoveToFreeName(pfad, OhneEndung(pfad) + kAktiv, aktiv) &&
                           !(nachher = aktiv).empty();
                })) {
                if (nichtUmbenannt.empty())
                    nichtUmbenannt = OhneEndung(pfad) + kAktiv;
                continue;
            }
            // Claimed by another program in the moment the claim was away: the file is that one's.
            if (!anspruch.Held())
                continue;
            genommen.push_back({pfad, aktiv, std::move(bytes), std::move(anspruch)});
            if (static_cast<int>(genommen.size()) > kMehrAls)
                break;
        }
    });
    if (!nichtUmbenannt.empty())
        MessageDialog_class::WarningStanding(0,
                                             "Cannot rename this file:\n\n" + NameImHinweis(nichtUmbenannt));
    for (Genommen& datei : genommen) {
        ansprueche_[datei.aktiv] = std::move(datei.anspruch);
        GFRohdaten_klasse exam;
        if (!ExamAusBlock(datei.bytes, exam)) {
            unlesbar.push_back(datei.pfad);
            unlesbarGenommen.push_back(datei.aktiv);
            continue;
        }
        if (ImportEintrag* eintrag = PufferListeEintragEinfuegen(exam, gesammelt, datei.aktiv)) {
            eintrag->wartend = datei.pfad;
            eintrag->summe = Summe(datei.bytes);
            // A share's echo of a file whose exam was filed from it is taken as a recovered one:
            // filed only when the target does not hold its exam (any more).
            if (Echo(datei.pfad, eintrag->summe)) {
                eintrag->wiederhergestellt = true;
                qInfo("Import: %s came back with the bytes of an exam filed from it", datei.pfad.c_str());
            }
        }
    }
    if (!unlesbar.empty()) {
        std::string liste;
        for (const std::string& pfad : unlesbar)
            liste += "\n" + NameImHinweis(pfad);
        MessageDialog_class::InformationStanding(0, "File unreadable\n" + liste);
    }
    QWidget* aktivesKind = AktivesKind();

    // With the practice-software link the exams go to the linked patient's database, or to the
    // reserve while the link has no patient.
    InterfaceManager_klasse* link = InterfaceManager();
    VelmorinDatenbank_klasse* ziel = nullptr;
    if (link) {
        ziel = link->ImportZiel();
    } else {
        ziel = TorvaleApplikation_klasse::ZieldatenbankWaehlen(gesammelt);
    }
    if (!ziel || SitzungVorbei())
        return true;
    // From here the pass is a call of the target's window: its close from outside (the link's, a
    // second start's, the end of the session) ends a question of the pass about it and waits for
    // the pass, whose exams then wait in the exchange folder, filed nowhere.
    const WindowCall_class zielAufruf(ziel->Rahmen);
    const bool mitFenster = ziel->Rahmen != nullptr;
    const std::map<int32_t, Verbleib> vorDemZiel = verbleib;
    auto zielGeschlossen = [&] {
        return SitzungVorbei() || !Gueltig(ziel) || !ziel->Geoeffnet || (mitFenster && !zielAufruf.Besteht());
    };
    const String_class zielName = ziel->Datenbankpfad;
    const String_class backup = ImportBackupVorbereiten(zielName);

    // What became of the exams the database did not keep in the table: found there, or refused.
    auto nichtGenommen = [&](int32_t schluessel, void* block) {
        const bool da = Gueltig(ziel) && UntersuchungVorhanden(*ziel, block);
        verbleib[schluessel] = da ? Verbleib::Loeschen : Verbleib::Fehler;
    };
    int anzahl = 0;
    const Optionen_klasse* einstellungen = ProgrammOptionen();
    if (!InterfaceManager() && einstellungen && einstellungen->Daten.PatientNameCheck() && Gueltig(ziel) &&
        ziel->Geoeffnet && !ziel->IstSchreibgeschuetzt()) {
        try {
            NamenErfragen(gesammelt);
        } catch (...) {
            FehlerMelden(-2, "ImportRoutine", kQuelle, 2120);
        }
    }
    // The dialogs may have closed the target or made it read-only, or ended the session: then
    // the exams wait.
    if (!zielGeschlossen() && !ziel->IstSchreibgeschuetzt()) {
        try {
            // Exams of recovered files that the target holds already are done there; the pass
            // that filed them may have ended before its backup, so they go to the backup all the
            // same (which takes no exam twice).
            Table_class sicherung;
            for (const auto& [schluessel, eintrag] : eintraege_) {
                if (eintrag.wiederhergestellt && UntersuchungVorhanden(*ziel, eintrag.block)) {
                    gesammelt.Remove(schluessel);
                    verbleib[schluessel] = Verbleib::Loeschen;
                    void* wert = eintrag.block;
                    sicherung.Add(schluessel, wert);
                }
            }
            int genommen = 0;
            int schreibFehler = 0;
            if (!gesammelt.IsEmpty()) {
                LeiseDateien leise(*ziel);
                genommen = ziel->RohdatenEinfuegen(&gesammelt, 1, 0, 0);
                schreibFehler = Gueltig(ziel) ? ziel->PhfDatei.SchreibFehler() : 0;
            }
            if (zielGeschlossen()) {
                // What the closed database took before it went waits for its backup copy.
                verbleib = vorDemZiel;
                if (genommen > 0)
                    gesammelt.ForEach(
                        [&](int32_t schluessel, void*) { verbleib[schluessel] = Verbleib::Sicherung; });
                return true;
            }
            // Exams a failed write kept out wait for a later pass; the notice names the folder. A
            // target whose claim another computer took over meanwhile told that itself.
            if (genommen > 0 && schreibFehler == 0)
                SchreibenGelungen(zielName, false);
            if (schreibFehler > 0) {
                if (!Gueltig(ziel) || !ziel->SchreiberVerloren())
                    SchreibfehlerMelden(zielName, false);
                for (const auto& [schluessel, eintrag] : eintraege_)
                    if (!verbleib.count(schluessel) && !gesammelt.GetAt(schluessel))
                        verbleib[schluessel] = Verbleib::Zurueck;
            }
            if (genommen <= 0) {
                // Nothing stored: a target that became unusable keeps the exams waiting; a refusal
                // of a usable one (the record limit) sets them aside.
                const bool gesperrt =
                    !Gueltig(ziel) || ziel->IstSchreibgeschuetzt() || Laufmodi::Programm().NurLesen;
                Table_class::Pos pos = gesammelt.GetStartPosition();
                while (pos) {
                    int32_t schluessel = 0;
                    void* wert = nullptr;
                    gesammelt.GetNextAssoc(pos, schluessel, wert);
                    verbleib[schluessel] = gesperrt ? Verbleib::Zurueck : Verbleib::Fehler;
                }
                gesammelt.RemoveAll();
            } else {
                for (const auto& [schluessel, eintrag] : eintraege_) {
                    if (verbleib.count(schluessel))
                        continue;
                    if (gesammelt.GetAt(schluessel))
                        verbleib[schluessel] = Verbleib::Loeschen;
                    else
                        nichtGenommen(schluessel, eintrag.block);
                }
            }
            anzahl = gesammelt.GetCount();
            if (link)
                ReserveAblegen(*link, gesammelt, verbleib, backup);
            AllesHinzufuegen(sicherung, gesammelt);
            SicherungSchreiben(backup, sicherung, verbleib);
        } catch (...) {
            FehlerMelden(-2, "ImportRoutine", kQuelle, 2120);
            for (const auto& [schluessel, eintrag] : eintraege_) {
                if (verbleib.count(schluessel))
                    continue;
                try {
                    nichtGenommen(schluessel, eintrag.block);
                } catch (...) {
                    verbleib[schluessel] = Verbleib::Fehler;
                }
            }
            anzahl = 0;
            for (const auto& [schluessel, v] : verbleib)
                anzahl += (v == Verbleib::Loeschen || v == Verbleib::Sicherung) && gesammelt.GetAt(schluessel)
                              ? 1
                              : 0;
        }
    }
    LetzteImportAnzahl = anzahl;

    // The import notice.
    if (anzahl > 0 && !SitzungVorbei()) {
        platform::MessageBeep(platform::kBeepHand);
        const Optionen_klasse* optionen = ProgrammOptionen();
        const int zeigen = optionen ? optionen->Daten.ImportWithoutShowing() : 0;
        TestlisteFenster_klasse* liste =
            Gueltig(ziel) ? dynamic_cast<TestlisteFenster_klasse*>(ziel->TestlisteFenster()) : nullptr;
        const std::time_t jetzt = std::time(nullptr);
        if (Gueltig(ziel))
            NeueAuswaehlen(*ziel, gesammelt);
        if (zeigen == 0) {
            if (liste) {
                ImportMeldungZeigen(anzahl, kMeldungText);
                liste->NachVorneHolen();
                if (liste->Liste())
                    liste->Liste()->AuswahlAnzeigen();
            }
            HauptfensterNachVorne();
        } else {
            const bool faellig = jetzt - letzteImportMeldung_ > kNotizAbstand;
            if (!dynamic_cast<TestlisteFenster_klasse*>(aktivesKind)) {
                if (faellig) {
                    ImportMeldungZeigen(anzahl, kMeldungText);
                    if (liste)
                        liste->NachVorneHolen();
                    HauptfensterNachVorne();
                } else {
                    ImportMeldungZeigen(anzahl, kMeldungWiederText);
                }
            } else if (faellig) {
                ImportMeldungZeigen(0, kMeldungWiederText);
            }
            if (faellig)
                letzteImportMeldung_ = jetzt;
        }
    }
    if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance())
        if (!backup.empty() && app->ZuletztGeoeffneteDatei(0, 1) == backup)
            app->ZuletztGeoeffneteDateiEntfernen(0);
    return true;
}

void SkriptHandler_klasse::SicherungSchreiben(const String_class& backup, Table_class& satz,
                                              std::map<int32_t, Verbleib>& verbleib)
{
    if (backup.empty() && !sicherungGescheitert_)
        return;  // no backup wanted in this pass
    // Until the write went through, the exams filed count as waiting for their copy.
    std::vector<int32_t> wartend;
    Table_class kopie;
    satz.ForEach([&](int32_t schluessel, void* wert) {
        const auto v = verbleib.find(schluessel);
        if (v != verbleib.end() && v->second == Verbleib::Loeschen) {
            v->second = Verbleib::Sicherung;
            wartend.push_back(schluessel);
        }
        kopie.Add(schluessel, wert);
    });
    if (kopie.IsEmpty())
        return;
    if (backup.empty() || ImportBackupSchreiben(backup, kopie) == 0) {
        // The backup that could not be opened has had its own warning.
        naechsteSicherung_ = platform::MonotonicMilliseconds() + kSicherungAbstandMs;
        if (!backup.empty())
            SchreibfehlerMelden(backup, true);
        return;
    }
    naechsteSicherung_ = 0;
    SchreibenGelungen(backup, true);
    for (const int32_t schluessel : wartend)
        verbleib[schluessel] = Verbleib::Loeschen;
}

void SkriptHandler_klasse::ErledigteEntfernen(const std::string& ordner)
{
    for (const platform::DirEntry& eintrag : platform::FindEntries(ordner, kErledigtMuster))
        if (!eintrag.isFolder)
            platform::RemoveTempFile(ordner + eintrag.name);
}

void SkriptHandler_klasse::WartendeSicherungenSchreiben(const std::string& ordner)
{
    if (SitzungVorbei() || platform::MonotonicMilliseconds() < naechsteSicherung_)
        return;
    std::vector<std::string> dateien;
    ImAustausch(ordner, [&] {
        for (const platform::DirEntry& eintrag : platform::FindEntries(ordner, kSicherungMuster)) {
            if (!eintrag.isFolder)
                dateien.push_back(ordner + eintrag.name);
            if (static_cast<int>(dateien.size()) > kMehrAls)
                break;  // as many as a pass takes; the backup's duplicate check holds for them
        }
    });
    if (dateien.empty() || SitzungVorbei())
        return;
    // Not while the program has the backup database open: it is written through that window only.
    const String_class backup = ImportBackupVorbereiten(String_class());
    bool offen = false;
    for (const Datenbank_klasse* datenbank : Datenbank_klasse::OffeneDatenbanken())
        offen = offen || datenbank->Datenbankpfad == backup;
    if (backup.empty() || offen) {
        naechsteSicherung_ = platform::MonotonicMilliseconds() + kSicherungAbstandMs;
        return;
    }

    // The files read on the worker; one that cannot be read is set aside.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bloecke;
    std::vector<std::string> fehlerhaft;
    auto beiseite = [&] {
        for (const std::string& pfad : fehlerhaft) {
            std::string vergeben;
            platform::MoveToFreeName(pfad, OhneEndung(pfad) + kFehlerEndung, vergeben);
        }
        fehlerhaft.clear();
    };
    ImAustausch(ordner, [&] {
        for (const std::string& pfad : dateien) {
            std::vector<uint8_t> bytes;
            if (BlockHolen(pfad, bytes))
                bloecke.emplace_back(pfad, std::move(bytes));
            else
                fehlerhaft.push_back(pfad);
        }
        beiseite();
    });

    MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
    Table_class satz;
    std::vector<std::pair<void*, std::string>> gelesen;
    for (const auto& [pfad, bytes] : bloecke) {
        GFRohdaten_klasse exam;
        if (!ExamAusBlock(bytes, exam)) {
            fehlerhaft.push_back(pfad);
            continue;
        }
        exam.FormatSetzen(1);
        int32_t handle = 0;
        uint8_t* block = BlockAnlegen(exam, pfad, handle);
        if (!block || satz.GetAt(handle)) {
            if (block)
                speicher.Free(block);
            continue;
        }
        void* wert = block;
        satz.Add(handle, wert);
        gelesen.emplace_back(block, pfad);
    }
    bool geschrieben = false;
    try {
        geschrieben = !satz.IsEmpty() && ImportBackupSchreiben(backup, satz) == 1;
    } catch (...) {
        FehlerMelden(-2, "ImportRoutine", kQuelle, 2122);
    }
    if (!gelesen.empty() && !geschrieben) {
        naechsteSicherung_ = platform::MonotonicMilliseconds() + kSicherungAbstandMs;
        SchreibfehlerMelden(backup, true);
    } else if (geschrieben) {
        SchreibenGelungen(backup, true);
    }
    // A copy is written once: the file goes only after the backup has it.
    ImAustausch(ordner, [&] {
        if (geschrieben)
            for (const auto& [block, pfad] : gelesen)
                platform::RemoveTempFile(pfad);
        beiseite();
    });
    for (const auto& [block, pfad] : gelesen)
        speicher.Free(block);
}
