// Inserting, reading, deleting and marking the exams of a product database.
#include <cstring>
#include <memory>
#include <vector>

#include "core/MemoryManager.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "database/CaptureLock.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListLink.h"
#include "formats/WorkNotice.h"
#include "platform/Beep.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "VelmoBnk";
// The exams an insert left out because the database held them already.
constexpr int kSchonDaText = 55418;
constexpr int kVonEinesSchonDaText = 55419;
constexpr int kVonSchonDaText = 55420;
constexpr int kKeineGespeichertText = 55421;
constexpr int kEineGespeichertText = 55422;
constexpr int kGespeichertText = 55423;
// How many exams a deletion deleted: one, more (none: 55018).
constexpr int kEinGeloeschtText = 55413;
constexpr int kGeloeschtText = 55414;
constexpr int kReserveBleibt = 606;
// The deleted exams were only emptied: nothing is removed while a writer that did not give the
// claim back may deliver writes.
constexpr int kGeleertText = 55456;
constexpr int kLoeschenTitel = 40132;
constexpr const char* kLoeschenText = "The records are now deleted. Please wait...";

}  // namespace

int VelmorinDatenbank_klasse::BefehlVerfuegbar(int befehl)
{
    switch (befehl) {
        case 32813:
        case 32814:
        case 32815:
        case 32816:
        case 32817:
        case 32818:
        case 32819:
        case 32827:
        case 32829:
        case 32830:
        case 32831:
        case 57634:
        case 57635:
        case 57637:
            return 1;
        default:
            return 0;
    }
}

int VelmorinDatenbank_klasse::RohdatenEinfuegen(Table_class* exams, int ausImport, int einfuegen, int leise)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    const Laufmodi& modi = Laufmodi::Programm();
    if (modi.NurLesen || IstSchreibgeschuetzt() || !exams || exams->IsEmpty())
        return 0;
    const int64_t anzahl = exams->GetCount();
    if (PhfDatei.RecordAnzahl() + anzahl >= kMaxRecords) {
        MessageDialog_class::Warning(55066, "", 0, "", 0, 0);
        return 0;
    }
    // Written only as the holder of the writer claim, confirmed on the share now, into the pair
    // as this program left it.
    if (!VorAenderung())
        return 0;
    const int direkt = anzahl < kDirektPlatzieren ? 1 : 0;
    const bool keineDoppelten = modi.Optionen && modi.Optionen->Daten.NoDoubleExams();
    const int duplikate = (ausImport && keineDoppelten) || (leise && anzahl < kLeiseDuplikatGrenze) ? 1 : 0;
    const int link = Linkmodus ? 1 : 0;

    Sperre sperre;
    if (Linkmodus)
        LinkmodusRohdatenPatientPruefen(*exams);
    const int64_t r = exams->GetCount();
    if (r == 0)
        return 0;
    const int position = PhfDatei.RohdatenEinfuegen(*exams, direkt, duplikate, link);
    if (verlorenGesehen_ && *verlorenGesehen_) {
        // The claim was taken over while the batch ran (this computer or its share did not
        // answer for a while): the journal found it another's before the batch was committed,
        // and left the batch to the new holder to undo. Nothing counts as filed: the exams wait
        // where they came from, and the database is written here no more.
        AnspruchVerlorenMelden();
        return 0;
    }
    const int64_t s = exams->GetCount();
    if (position < -1) {
        // A caller that silenced the files' error messages tells of failed stores itself.
        if (PhfDatei.FehlerAnzeigen())
            MessageDialog_class::Information(55071, "", 0, "", 0, 0);
    } else if (!leise && r - s > 0) {
        // Of how many exams how many were there already, and how many were stored: in sentences
        // that say one as one.
        const long doppelt = static_cast<long>(r - s);
        const std::string bericht = r == 1
                                        ? Hinweistext(kSchonDaText)
                                        : Hinweistext(doppelt == 1 ? kVonEinesSchonDaText : kVonSchonDaText,
                                                      {std::to_string(r), std::to_string(doppelt)}) +
                                              " " +
                                              Anzahltext(static_cast<long>(s), kKeineGespeichertText,
                                                         kEineGespeichertText, kGespeichertText);
        if (einfuegen)
            MessageDialog_class::Information(0, bericht, 0, "", 0, 0);
        else
            MessageDialog_class::InformationTimed(0, bericht, r > 1 ? 10 : 4, 1, 0, "");
        platform::MessageBeep(platform::kBeepAsterisk);
    }
    if (s > 0 && ausImport && DatenSendenHandler.IsSet() && !IstSchreibgeschuetzt()) {
        // The link hears of each exam as the database keeps it, so that its result file says
        // what a later "send all" or an export of the stored exam says.
        SendeTabelle.RemoveAll();
        std::vector<std::vector<uint8_t>> gespeichert;
        gespeichert.reserve(static_cast<std::size_t>(s));
        Table_class::Pos pos = exams->GetStartPosition();
        while (pos) {
            int32_t schluessel = 0;
            void* wert = nullptr;
            exams->GetNextAssoc(pos, schluessel, wert);
            gespeichert.emplace_back(rohblock::kGroesse);
            if (PhfDatei.GespeicherteForm(wert, gespeichert.back().data()) != 0) {
                FehlerMelden(-1, "RohdatenEinfuegen", kQuelle, 98);
                gespeichert.pop_back();
                continue;
            }
            void* block = gespeichert.back().data();
            SendeTabelle.Add(schluessel, block);
        }
        DatenSendenHandler.Call(this);
        SendeTabelle.RemoveAll();
    }
    if (s > 0) {
        if (!direkt) {
            NeuSortieren();
            ++NachsortierungenGezaehlt;
        }
        PhdDatei.HeaderAnzahlAktualisieren();
        PhdDatei.StatusLesen(nullptr, 1);
        PhfDatei.StatusLesen(nullptr, 1);
        ZaehlerAktualisieren();
        if (testlisteFenster_) {
            if (ausImport)
                testlisteFenster_->NeueUntersuchungenMelden();
            testlisteFenster_->StatusAktualisieren();
            if (position >= 0)
                testlisteFenster_->ZeileSichtbarMachen(position);
        }
    }
    PaarMerken();
    return static_cast<int>(r);
}

int VelmorinDatenbank_klasse::RohdatenLaden(Table_class* auswahl, uint8_t* puffer)
{
    if (!auswahl || auswahl->IsEmpty())
        return 0;
    if (!puffer) {
        FehlerMelden(-1, "RohdatenLaden", kQuelle, 2308);
        return 0;
    }
    return ExamsLesen(*auswahl, nullptr, puffer, true) == 0 ? 1 : -1;
}

int VelmorinDatenbank_klasse::RohdatenNachIndexLesen(int index, GFRohdaten_klasse& exam)
{
    if (index < 0 || index >= PhdDatei.EintragAnzahl())
        return 0;
    std::vector<uint8_t> puffer(rohblock::kGroesse);
    Table_class eins;
    void* wert = reinterpret_cast<void*>(intptr_t{-1});
    eins.Add(index, wert);
    // A failed read is no exam: the caller must not take the empty block for one.
    if (ExamsLesen(eins, nullptr, puffer.data(), false) != 0)
        return 0;
    exam = *reinterpret_cast<const GFRohBlock*>(puffer.data());
    exam.FormatSetzen(2);
    return 1;
}

int VelmorinDatenbank_klasse::RecordsLoeschen(Table_class* auswahl, int fragen, int komprimieren, int warten,
                                              int melden)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (IstSchreibgeschuetzt() || !auswahl)
        return 0;
    Table_class bestaetigt(1);
    Table_class::Pos pos = auswahl->GetStartPosition();
    while (pos) {
        int32_t index = 0;
        void* wert = nullptr;
        auswahl->GetNextAssoc(pos, index, wert);
        auto* zeile = new String_class;
        if (PhdDatei.EintragLesen(index) == 0)
            PhdDatei.EintragAlsText(*zeile);
        void* text = zeile;
        if (bestaetigt.Add(index, text))
            bestaetigt.InsertOrdered(index, text);
        else
            delete zeile;
    }
    Datenbank_klasse::RecordsLoeschen(&bestaetigt, fragen, komprimieren, warten, melden);

    const int anzahl = bestaetigt.GetCount();
    int ergebnis = 0;
    if (anzahl > 0) {
        std::unique_ptr<WorkNotice_class> hinweis;
        if (warten)
            hinweis = std::make_unique<WorkNotice_class>(kLoeschenTitel, kLoeschenText);
        Sperre sperre;
        // The claim may have gone while the user was asked.
        if (!VorAenderung())
            return 0;
        // The exam records of the entries go empty in the same change: the deletion stands in
        // the pair itself, for every later look at it (a Repair, a compress, another program).
        // This program's compress of its own removes those it emptied.
        std::vector<int> nummern;
        bestaetigt.ForEach([&](int32_t index, void*) { nummern.push_back(PhdDatei.NummerLesen(index)); });
        ergebnis = PhdDatei.ExamsLoeschen(bestaetigt) == 0 ? anzahl : -1;
        if (verlorenGesehen_ && *verlorenGesehen_) {
            // The claim was taken over while the deletion ran: nothing was stored, as an ousted
            // batch.
            AnspruchVerlorenMelden();
            return 0;
        }
        if (ergebnis >= 0) {
            for (int nummer : nummern)
                if (nummer >= 0)
                    hierGeloescht_.insert(nummer);
            ZaehlerAktualisieren();
        }
        PaarMerken();
    }
    PhfDatei.StatusLesen(nullptr, 1);
    PhdDatei.StatusLesen(nullptr, 1);
    String_class titel = Datenbankpfad.FileTitleOfPath();
    titel.ToUpperAscii();
    if (titel.find("RESERVE") != std::string::npos)
        komprimieren = 0;
    if (melden && ergebnis >= 0) {
        if (ergebnis > 0)
            MessageDialog_class::Information(0, Anzahltext(ergebnis, 0, kEinGeloeschtText, kGeloeschtText), 0,
                                             "", 0, 0);
        else
            MessageDialog_class::Information(55018, "", 0, "", 0, 0);
    }
    if (KomprimierenNachLoeschen(komprimieren) != 0 && fragen) {
        String_class text;
        // Neither a compress nor the close removes anything while a program that did not give the
        // claim back may still deliver writes: the deleted exams are emptied, and go at a compress
        // once the database was opened again.
        if (SpaetesSchreibenMoeglich())
            text.LoadText(kGeleertText);
        else
            text.LoadText(kReserveBleibt);
        MessageDialog_class::Warning(0, Datenbankpfad.FileNameOfPath() + "\n\n" + text, 0, "", 0, 0);
    }
    return ergebnis;
}

int VelmorinDatenbank_klasse::RecordMarkieren(void* rohblock, int markieren)
{
    if (IstSchreibgeschuetzt() || !rohblock)
        return 0;
    GFRohdaten_klasse exam(*static_cast<const GFRohBlock*>(rohblock));
    exam.FormatSetzen(2);
    String_class name = exam.PatientDaten()->patientName;
    name.Trim();
    const Datum_klasse datum = exam.UntersuchungDaten()->examDate;
    const Zeit_klasse zeit = exam.UntersuchungDaten()->examTime;
    // The exam is looked for among the records the directory lists: an unlisted (deleted)
    // record of the same exam must not take the mark.
    if (!VorAenderung())
        return 0;
    const int eintraege = PhdDatei.EintragAnzahl();
    Sperre sperre;
    for (int i = 0; i < eintraege; ++i) {
        if (PhdDatei.EintragLesen(i) != 0)
            continue;
        const PhdRecord_klasse& e = PhdDatei.Eintrag();
        if (e.Untersuchungsdatum.Gepackt != datum.Gepackt)
            continue;
        if (PhfDatei.RecordLesen(i) != 0)
            continue;
        PhfRecord_klasse& record = PhfDatei.Record();
        String_class recordName = record.Name;
        recordName.Trim();
        // Hours, minutes and seconds (the packed time without its hundredths).
        const uint32_t z = record.Untersuchungszeit.Gepackt >> 8;
        if (recordName == name && z == (zeit.Gepackt >> 8)) {
            PhfDatei.MarkierungSetzen(e.Nummer, markieren);
            break;
        }
    }
    PhfDatei.StatusLesen(nullptr, 1);
    PaarMerken();
    return 0;
}
