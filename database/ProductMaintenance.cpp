// Compressing, repairing and removing double exams of a product database.
//
// Compressing removes the exam records that no directory entry numbers: both files are rewritten
// in place under the pair's journal (formats/PairJournal.h), so a stop leaves the old pair or the
// new one. A user's deletion empties (zeros) the records of the exams it deletes in the same
// change that removes their entries (PHD_File_klasse::ExamsLoeschen), so the deletion stands in
// the pair for every program, whatever this one remembers. A compress that runs by itself (at the
// close, after a deletion) removes only the records this program emptied so (empty room kept for
// a late writer stays); an unlisted record that holds something (a change cut off before its end,
// a directory written late by a writer that lost its claim) was deleted by nobody: it is kept,
// told, and left to the user's compress, which removes empty records and copies of listed exams
// without a question about them, and asks about those that hold an exam no entry lists, offering
// Repair. Repairing rebuilds the directory from the exam records: it lists what
// the old directory listed and, of the other records, each exam that no entry lists once; the old
// directory is kept beside as "<name>.phd.bak". GUI thread.
#include <QApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "core/StringClass.h"
#include "database/CaptureLock.h"
#include "database/ProductDatabase.h"
#include "database/TestListLink.h"
#include "formats/PairJournal.h"
#include "formats/WorkNotice.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"
#include "ui/CaptureHolder.h"
#include "ui/DialogHelp.h"
#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"
#include "ui/WindowCall.h"

namespace {

constexpr int kBelegt = 32004;
constexpr int kNichtsZuKomprimieren = 32843;
constexpr int kLeeresVerzeichnis = 618;
constexpr int kKomprimierenFrage = 605;
// The compress question about unlisted records that are not all deleted exams: the count, a line
// for each kind, the question.
constexpr int kUngelistetText = 32850;
constexpr int kGeloeschtText = 32852;
constexpr int kLeerText = 32855;
constexpr int kKopienText = 32856;
constexpr int kFrageUngelistet = 32858;
constexpr int kReparierenFrage = 32848;
// How many double exams were found: none, one, more.
constexpr int kKeineDuplikateText = 55415;
constexpr int kEinDuplikatText = 55416;
constexpr int kDuplikateText = 55417;
constexpr int kNichtGeschrieben = 55110;
constexpr int kHinweisTitel = 40132;
constexpr int kHinweisAnfang = 40133;
constexpr int kHinweisEnde = 40134;
constexpr int kHinweisReparieren = 40136;
constexpr int kHinweisKomprimieren = 40137;
constexpr int kHinweisDuplikate = 40138;
// The compress question about unlisted records that hold exams nobody deleted, and its buttons.
constexpr int kUngelistetFrageText = 55448;
constexpr int kEinUngelistetText = 55449;
constexpr int kUngelistetAnzahlText = 55450;
constexpr int kEinUebrigerText = 55451;
constexpr int kUebrigeText = 55452;
constexpr int kReparierenKnopfText = 55453;
constexpr int kKomprimierenKnopfText = 55454;
constexpr int kAbbrechenText = 502;
// Nothing is removed while a writer that did not give the claim back may deliver writes.
constexpr int kSpaetesSchreibenText = 55447;
// Repair leaves a directory it cannot keep a whole copy of as it is.
constexpr int kNichtNeuAufgebautText = 55455;
// What a database that cannot be read now meant for the operation.
constexpr int kNichtRepariertText = 55406;
constexpr int kNichtKomprimiertText = 55407;

// The busy notice of one operation; Verbergen keeps it up for a least time first.
class Hinweis {
public:
    explicit Hinweis(int mitte)
        : text_(String_class().LoadText(kHinweisAnfang) + String_class().LoadText(mitte) + ". " +
                String_class().LoadText(kHinweisEnde))
    {
    }
    void Zeigen()
    {
        if (!notiz_) {
            notiz_ = std::make_unique<WorkNotice_class>(kHinweisTitel, text_);
            seit_ = platform::MonotonicMilliseconds();
        }
    }
    void Verbergen(int mindestMs)
    {
        if (!notiz_)
            return;
        while (platform::MonotonicMilliseconds() - seit_ < mindestMs)
            MitEreignissenWarten(20);
        notiz_.reset();
    }

private:
    String_class text_;
    std::unique_ptr<WorkNotice_class> notiz_;
    int64_t seit_ = 0;
};

// The program's busy lock: clicks and keys only beep while it is held.
using Maus = Sperre;

// The three-button choice Yes / Help / No, No the default; help opens the topics and shows the
// choice again. True for Yes.
bool Bestaetigen(const String_class& text, int hilfeNummer, bool minimieren)
{
    QWidget* haupt = Application_class::Instance() ? Application_class::Instance()->MainWindow() : nullptr;
    const bool maximiert = haupt && haupt->isMaximized();
    for (;;) {
        // No is the default: Enter keeps what the question would remove.
        const int antwort = MessageKleinerDialog_class::Choice(
            3, 0, text, String_class().LoadText(506), String_class().LoadText(512),
            String_class().LoadText(507), 0, 0, MessageDialogBase::kButton2, 1);
        if (antwort != MessageDialogBase::kButton2)
            return antwort == MessageDialogBase::kButton1;
        if (DialogHelp_class* hilfe = DialogHelp_class::Instance()) {
            if (haupt && minimieren)
                haupt->showMinimized();
            hilfe->HilfeAnzeigen("IDX_", 1, 1);
            hilfe->HilfeAnzeigen("ID_", hilfeNummer, 1);
            QThread::msleep(static_cast<unsigned long>(MessageDialogBase::HelpWaitMs));
        }
        if (haupt) {
            if (maximiert)
                haupt->showMaximized();
            else
                haupt->showNormal();
        }
    }
}

bool TitelMitReserve(const String_class& pfad)
{
    String_class titel = pfad.FileTitleOfPath();
    titel.ToUpperAscii();
    return titel.find("RESERVE") != std::string::npos;
}

}  // namespace

int VelmorinDatenbank_klasse::HinweisMindestMs = 2000;

bool VelmorinDatenbank_klasse::DateienFrei()
{
    const int freigabe = TitelMitReserve(PhfDatei.DateiName()) ? 0 : 1;
    return PhdDatei.OeffnenTesten("r+b", freigabe) && PhfDatei.OeffnenTesten("r+b", freigabe);
}

int VelmorinDatenbank_klasse::Komprimieren(int fragen, int melden)
{
    return KomprimierenAls(fragen, melden, false);
}

bool VelmorinDatenbank_klasse::Ungelistet(std::vector<bool>& ungelistet)
{
    const int e = PhdDatei.EintragAnzahl();
    const int r = PhfDatei.RecordAnzahl();
    if (e < 0 || r < 0)
        return false;
    ungelistet.assign(static_cast<std::size_t>(r), true);
    for (int i = 0; i < e; ++i) {
        const int nummer = PhdDatei.NummerLesen(i);
        if (nummer < 0 || nummer >= r || !ungelistet[static_cast<std::size_t>(nummer)])
            return false;
        ungelistet[static_cast<std::size_t>(nummer)] = false;
    }
    return true;
}

void VelmorinDatenbank_klasse::UngelistetEinordnen(const std::vector<bool>& ungelistet,
                                                   std::vector<Ungelistet_>& art, bool kopien)
{
    art.assign(ungelistet.size(), Ungelistet_::Gelistet);
    std::vector<uint8_t> satz(phf::kSatzGroesse);
    std::set<std::string> gelistet;
    bool gelistetGelesen = false;
    for (std::size_t n = 0; n < ungelistet.size(); ++n) {
        if (!ungelistet[n])
            continue;
        // A record that cannot be read now may hold an exam: it counts as one.
        art[n] = Ungelistet_::Exam;
        if (PhfDatei.RecordLesen(static_cast<int>(n), satz.data()) != 0)
            continue;
        if (phf::Leer(satz.data())) {
            art[n] = Ungelistet_::Leer;
            continue;
        }
        if (!kopien)
            continue;
        if (!gelistetGelesen) {
            // The exams the entries list, read once a record holds something.
            gelistetGelesen = true;
            std::vector<uint8_t> listed(phf::kSatzGroesse);
            for (std::size_t m = 0; m < ungelistet.size(); ++m)
                if (!ungelistet[m] && PhfDatei.RecordLesen(static_cast<int>(m), listed.data()) == 0)
                    gelistet.insert(phf::ExamSchluessel(listed.data()));
        }
        // A copy of an exam an entry lists, or of one an earlier unlisted record holds.
        if (!gelistet.insert(phf::ExamSchluessel(satz.data())).second)
            art[n] = Ungelistet_::Kopie;
    }
}

int VelmorinDatenbank_klasse::OhneFrageEntfernbar(const std::vector<Ungelistet_>& art)
{
    return static_cast<int>(std::count_if(art.begin(), art.end(), [](Ungelistet_ a) {
        return a == Ungelistet_::Leer || a == Ungelistet_::Kopie;
    }));
}

int VelmorinDatenbank_klasse::KomprimierbarAnzahl()
{
    if (Status.Reserve <= 0 || !PhdDatei.Datei() || !PhfDatei.Datei())
        return 0;
    if (komprimierbar_.stand == stand_ && komprimierbar_.eintraege == Status.Eintraege &&
        komprimierbar_.reserve == Status.Reserve)
        return komprimierbar_.anzahl;
    // Read as the user's compress reads them; a record that cannot be read counts as an exam, and
    // is not told here (the status line is no reader the user asked for).
    const int vorher = PhfDatei.FehlerAnzeigen();
    PhfDatei.FehlerAnzeigen() = 0;
    std::vector<bool> ungelistet;
    std::vector<Ungelistet_> art;
    if (Ungelistet(ungelistet))
        UngelistetEinordnen(ungelistet, art, true);
    PhfDatei.FehlerAnzeigen() = vorher;
    komprimierbar_ = {stand_, Status.Eintraege, Status.Reserve, OhneFrageEntfernbar(art)};
    return komprimierbar_.anzahl;
}

void VelmorinDatenbank_klasse::UngelistetBehaltenMelden(int anzahl)
{
    // On the error output, once for each database and count: a close may find nobody at the
    // computer (the import's databases close at every pass). The user's compress tells the count
    // on screen and offers Repair.
    static std::map<std::string, int> gemeldet;
    const std::string pfad = std::string(Datenbankpfad);
    if (anzahl <= 0 || gemeldet[pfad] == anzahl)
        return;
    gemeldet[pfad] = anzahl;
    qWarning("%d exam records of %s hold something, are listed by no entry and were deleted by nobody: kept",
             anzahl, pfad.c_str());
}

int VelmorinDatenbank_klasse::KomprimierenAls(int fragen, int melden, bool vonSelbst)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (IstSchreibgeschuetzt() || Schreibgeschuetzt) {
        if (fragen)
            SchreibschutzMelden(1);
        return 0;
    }
    // A folder that cannot be read now is told as such (the user's compress), never passed over.
    const auto unlesbar = [&] {
        if (fragen || melden)
            MessageDialog_class::Warning(0, UnlesbarText(kNichtKomprimiertText), 0, "", 0, 0);
        return 1;
    };
    if (!DateienWiederAnbinden())
        return unlesbar();
    // Written only as the holder of the writer claim, into the pair as this program left it.
    if (!VorAenderung())
        return 0;
    // Files with nothing to compress are left open as they are (every close goes this way).
    const bool offen = PhdDatei.Datei() && PhfDatei.Datei();
    if (!offen || PhfDatei.RecordAnzahl() - PhdDatei.EintragAnzahl() >= 1) {
        PhdDatei.Schliessen();
        PhfDatei.Schliessen();
        QThread::msleep(200);
        if (PhdDatei.Oeffnen(String_class()) != 0 || PhfDatei.Oeffnen(String_class()) != 0)
            return unlesbar();
    }

    const int e = PhdDatei.EintragAnzahl();
    const int r = PhfDatei.RecordAnzahl();
    if (r - e < 1) {
        if (melden)
            MessageDialog_class::Information(kNichtsZuKomprimieren, "", 0, "", 0, 0);
        return 0;
    }
    // What the unlisted records hold: nothing (deleted, or room kept for a late write), a copy of
    // an exam listed, or an exam no entry lists, which nobody deleted.
    std::vector<bool> weg;
    if (!Ungelistet(weg))
        return -1;  // the directory cannot be trusted: a repair, not a compression
    std::vector<Ungelistet_> art;
    UngelistetEinordnen(weg, art, !vonSelbst);
    int fremde = 0;
    for (std::size_t n = 0; n < weg.size(); ++n) {
        if (art[n] == Ungelistet_::Exam)
            ++fremde;
        if (vonSelbst && (art[n] != Ungelistet_::Leer || !hierGeloescht_.count(static_cast<int>(n))))
            weg[n] = false;
    }
    const int wegAnzahl = static_cast<int>(std::count(weg.begin(), weg.end(), true));
    if (vonSelbst)
        UngelistetBehaltenMelden(fremde);
    // A holder that did not give the claim back may still deliver writes into the room its change
    // announced: nothing is removed while this program holds the claim it took over. (A program
    // of this computer that ended, killed say, delivers nothing more: its room goes as any.)
    if (SpaetesSchreibenMoeglich()) {
        if (fragen || melden)
            MessageDialog_class::Warning(
                0,
                Hinweistext(kSpaetesSchreibenText,
                            {NameImHinweis(std::string(Datenbankpfad.FileNameOfPath()))}),
                0, "", 0, 0);
        return 1;
    }
    if (wegAnzahl < 1)
        return 0;
    if (!DateienFrei()) {
        if (fragen)
            MessageDialog_class::Warning(kBelegt, "", 0, "", 0, 0);
        return 0;
    }
    // An empty directory beside exams nobody deleted: the user may list them all again instead.
    if (e < 1 && melden && fremde > 0) {
        // No (list them again) is the default: Enter keeps the exams.
        const int antwort = MessageDialog_class::Question(kLeeresVerzeichnis, "", 1, 0, 0, "");
        // Its window closed while the question stood: nothing is done to the database.
        if (Rahmen && WindowCall_class::Wartet(Rahmen))
            return 0;
        if (antwort != 6) {
            Reparieren(0);
            return 0;
        }
        fragen = 1;
    }
    if (fragen && !vonSelbst && fremde > 0) {
        // Exams nobody deleted: the user decides, knowing how many, with Repair offered.
        const int uebrige = OhneFrageEntfernbar(art);
        const int antwort = MessageDialog_class::Choice(
            3, 0,
            Hinweistext(
                kUngelistetFrageText,
                {NameImHinweis(std::string(Datenbankpfad.FileNameOfPath())),
                 Anzahltext(fremde, 0, kEinUngelistetText, kUngelistetAnzahlText),
                 uebrige > 0 ? " " + Anzahltext(uebrige, 0, kEinUebrigerText, kUebrigeText) : std::string()}),
            Hinweistext(kReparierenKnopfText), Hinweistext(kKomprimierenKnopfText),
            Hinweistext(kAbbrechenText), 0, 0, 0);
        if (Rahmen && WindowCall_class::Wartet(Rahmen))
            return 0;
        if (antwort == MessageDialogBase::kButton1) {
            Reparieren(0);
            return 0;
        }
        if (antwort != MessageDialogBase::kButton2)
            return 0;
    } else if (fragen) {
        if (!Bestaetigen(Datenbankpfad.FileNameOfPath() + "\n\n" + KomprimierenFrage(weg, art), 32819,
                         false) ||
            (Rahmen && WindowCall_class::Wartet(Rahmen)))
            return 0;
    }

    Maus maus;
    Hinweis hinweis(kHinweisKomprimieren);
    hinweis.Zeigen();
    const int ergebnis = PaarKomprimieren(weg);
    hinweis.Verbergen(fragen ? HinweisMindestMs : 0);
    if (verlorenGesehen_ && *verlorenGesehen_) {
        // The claim was taken over meanwhile (this computer or its share did not answer for a
        // while): the compress stored nothing, as an ousted batch.
        AnspruchVerlorenMelden();
        return -1;
    }
    if (ergebnis == -1 && (fragen || melden))
        MessageDialog_class::Warning(kNichtGeschrieben, "", 0, "", 0, 0);
    if (ergebnis != -1)
        hierGeloescht_.clear();  // every record emptied here went; the others were renumbered
    PhfDatei.StatusLesen(nullptr, 1);
    PhdDatei.StatusLesen(nullptr, 1);
    ZaehlerAktualisieren();
    PaarMerken();
    return ergebnis;
}

String_class VelmorinDatenbank_klasse::KomprimierenFrage(const std::vector<bool>& weg,
                                                         const std::vector<Ungelistet_>& art) const
{
    // Only a record this program emptied for a deletion is called a deleted exam: an empty record
    // may as well be room a change cut off before its end kept, and a copy is none.
    int geloescht = 0;
    int leer = 0;
    int kopien = 0;
    for (std::size_t n = 0; n < weg.size(); ++n) {
        if (!weg[n])
            continue;
        if (art[n] == Ungelistet_::Kopie)
            ++kopien;
        else if (hierGeloescht_.count(static_cast<int>(n)))
            ++geloescht;
        else
            ++leer;
    }
    const auto text = [](int id, int anzahl) {
        String_class t = String_class().LoadText(id);
        t.Replace("%1", String_class(static_cast<unsigned>(anzahl)), 1, 1);
        return t;
    };
    if (leer == 0 && kopien == 0)
        return text(kKomprimierenFrage, geloescht);
    String_class frage = text(kUngelistetText, geloescht + leer + kopien);
    if (geloescht > 0)
        frage += "\n" + text(kGeloeschtText, geloescht);
    if (leer > 0)
        frage += "\n" + text(kLeerText, leer);
    if (kopien > 0)
        frage += "\n" + text(kKopienText, kopien);
    return frage + "\n\n" + String_class().LoadText(kFrageUngelistet);
}

int VelmorinDatenbank_klasse::PaarKomprimieren(const std::vector<bool>& weg)
{
    const int e = PhdDatei.EintragAnzahl();
    const int r = PhfDatei.RecordAnzahl();
    if (e < 0 || r < 0 || weg.size() != static_cast<std::size_t>(r))
        return -1;

    // The records the entries number, and their new numbers in ascending order.
    std::string kopf(phd::kSatzGroesse, '\0');
    if (PhdDatei.RecordLesen(0, kopf.data()) != 0)
        return -1;
    std::vector<std::string> eintraege(static_cast<std::size_t>(e));
    std::vector<int> neueNummer(static_cast<std::size_t>(r), -1);
    for (int i = 0; i < e; ++i) {
        std::string& satz = eintraege[static_cast<std::size_t>(i)];
        satz.assign(phd::kSatzGroesse, '\0');
        if (PhdDatei.RecordLesen(i + 1, satz.data()) != 0)
            return -1;
        const int nummer = static_cast<uint8_t>(satz[0]) | (static_cast<uint8_t>(satz[1]) << 8);
        if (nummer >= r || neueNummer[static_cast<std::size_t>(nummer)] != -1 ||
            weg[static_cast<std::size_t>(nummer)])
            return -1;  // the directory cannot be trusted: a repair, not a compression
        neueNummer[static_cast<std::size_t>(nummer)] = 0;
    }
    // Unlisted records that are not to go stay, unlisted, for a later Repair.
    for (int n = 0; n < r; ++n) {
        if (!weg[static_cast<std::size_t>(n)])
            neueNummer[static_cast<std::size_t>(n)] = 0;
    }
    std::string phf;
    phf.reserve(static_cast<std::size_t>(r) * phf::kSatzGroesse);
    std::string satz(phf::kSatzGroesse, '\0');
    int naechste = 0;
    for (int n = 0; n < r; ++n) {
        if (neueNummer[static_cast<std::size_t>(n)] == -1)
            continue;
        if (PhfDatei.RecordLesen(n, satz.data()) != 0)
            return -1;
        phf += satz;
        neueNummer[static_cast<std::size_t>(n)] = naechste++;
    }
    std::string phd = kopf;
    for (std::string& eintrag : eintraege) {
        const int alt = static_cast<uint8_t>(eintrag[0]) | (static_cast<uint8_t>(eintrag[1]) << 8);
        const int neu = neueNummer[static_cast<std::size_t>(alt)];
        eintrag[0] = static_cast<char>(neu & 0xFF);
        eintrag[1] = static_cast<char>((neu >> 8) & 0xFF);
        phd += eintrag;
    }
    const auto anzahl = static_cast<uint32_t>(e);
    for (int b = 0; b < 4; ++b)
        phd[static_cast<std::size_t>(phd::kKopfAnzahl + b)] = static_cast<char>((anzahl >> (8 * b)) & 0xFF);
    phd[phd::kKopfFormat] = static_cast<char>(phd::kFormat);

    const std::string phfName = PhfDatei.DateiName();
    const std::string phdName = PhdDatei.DateiName();
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    // Both files are rewritten in place under the pair's journal (formats/PairJournal.h): a stop
    // leaves a journal the next open plays back, a failure puts the old pair back at once.
    const int ersetzt = paarjournal::ErsetzenImPlatz({phfName, phdName}, &phf, &phd);
    PhfDatei.Oeffnen(String_class());
    PhdDatei.Oeffnen(String_class());
    if (ersetzt != 0)
        return -1;
    return PhdDatei.Datei() && PhfDatei.Datei() ? 0 : 1;
}

int VelmorinDatenbank_klasse::KomprimierenNachLoeschen(int melden)
{
    const int r = PhfDatei.RecordAnzahl();
    const int reserve = r - PhdDatei.EintragAnzahl();
    if (reserve <= 0)
        return 0;
    if (r < 4)
        melden = 0;
    if (r > 1000)
        return 1;
    const int schwelle = std::max(r / 100, 1);
    if (reserve >= schwelle)
        return KomprimierenAls(0, melden, true);
    return 1;
}

int VelmorinDatenbank_klasse::Reparieren(int fragen)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (IstSchreibgeschuetzt() || Schreibgeschuetzt) {
        if (fragen)
            SchreibschutzMelden(1);
        return 0;
    }
    // A folder that cannot be read now is told as such, never as another program's open files.
    if (!DateienWiederAnbinden()) {
        if (fragen)
            MessageDialog_class::Warning(0, UnlesbarText(kNichtRepariertText), 0, "", 0, 0);
        return -1;
    }
    if (fragen && (!Bestaetigen(String_class().LoadText(kReparierenFrage), 32818, true) ||
                   (Rahmen && WindowCall_class::Wartet(Rahmen))))
        return 0;
    // Written only as the holder of the writer claim (it may have gone while the user was asked).
    if (!VorAenderung())
        return 0;
    if (!DateienFrei()) {
        if (fragen)
            MessageDialog_class::Warning(kBelegt, "", 0, "", 0, 0);
        return -1;
    }

    // The old directory stays beside, whole, for whatever it still knew; what cannot be read
    // whole now (a share away) is left as it is.
    String_class bak;
    String_class grund;
    if (!VerzeichnisDarfWeg(bak, grund)) {
        MessageDialog_class::Warning(
            0, Hinweistext(kNichtNeuAufgebautText, {NameImHinweis(std::string(PhdDatei.DateiName())), grund}),
            0, "", 0, 0);
        return -1;
    }

    // What the old directory listed stays listed; of the other records the rebuild lists each
    // exam that none of them holds once (a directory that cannot be trusted tells nothing: every
    // record that holds something is listed).
    std::vector<bool> ungelistet;
    std::vector<bool> gelistet;
    if (Ungelistet(ungelistet))
        for (const bool u : ungelistet)
            gelistet.push_back(!u);

    Maus maus;
    Hinweis hinweis(kHinweisReparieren);
    hinweis.Zeigen();
    const int warNeu = NeueDatenbank;
    const String_class phf = PhfDatei.DateiName();
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    Geoeffnet = 0;
    int ergebnis = -1;
    if (platform::Exists(std::string(phf))) {
        PhdDatei.FehlerAnzeigen() = 0;
        const bool weg = PhdDatei.Loeschen(1) != 0;
        PhdDatei.FehlerAnzeigen() = 1;
        PhdDatei.VorherGelistetSetzen(gelistet);
        const bool geoeffnet = weg && Oeffnen(phf);
        PhdDatei.VorherGelistetSetzen({});
        if (geoeffnet) {
            ZaehlerAktualisieren();
            NeueDatenbank = warNeu;
            ergebnis = 0;
        }
    }
    if (ergebnis != 0)
        DokumentSchliessen();
    hinweis.Verbergen(fragen ? HinweisMindestMs : 0);
    return ergebnis;
}

int VelmorinDatenbank_klasse::DublettenLoeschen(int melden)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (IstSchreibgeschuetzt() || Schreibgeschuetzt) {
        if (melden)
            SchreibschutzMelden(1);
        return -1;
    }
    Hinweis hinweis(kHinweisDuplikate);
    hinweis.Zeigen();
    Table_class doppelte(1);
    const int gesammelt = PhdDatei.RecordsFiltern(doppelte);
    hinweis.Verbergen(HinweisMindestMs / 2);
    if (gesammelt != 0)
        return 0;
    const int anzahl = doppelte.GetCount();
    if (melden)
        MessageDialog_class::Information(
            0, Anzahltext(anzahl, kKeineDuplikateText, kEinDuplikatText, kDuplikateText), 0, "", 0, 0);
    if (anzahl == 0)
        return 0;
    return RecordsLoeschen(&doppelte, melden, 1, 1, melden);
}
