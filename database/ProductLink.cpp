// Link mode of a product database: the practice software's patient, the take-over of the
// database for him, the check of inserted exams, the hand-over of exams to the link and the
// start of the perimeter software for the selected exam's patient.
#include <sys/stat.h>

#include <QWidget>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "database/CaptureLock.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListLink.h"
#include "formats/ExchangeOptions.h"
#include "formats/PerimeterStart.h"
#include "formats/PhdList.h"
#include "platform/FixedNameFile.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "VelmoBnk";
constexpr int kFrageUebernahme = 587;             // text id
constexpr int kFrageUntersuchung = 586;           // text id
constexpr int kKnopfAblehnen = 622;               // text id
constexpr int kKnopfAnnehmen = 623;               // text id
constexpr int kMeldungSchreibgeschuetzt = 55082;  // text id
// Offsets in the raw exam block of the linked-patient mark.
constexpr int kLinkMarke = 32;
// Birth dates of an Octopus exam may lie this many days from the linked one.
constexpr int kOctopusToleranz = 30;

String_class DatumText(Datum_klasse datum)
{
    return datum.AlsText(ProgrammDatumsformat, 4, 0, 0, 1);
}

// Builds the form in which the questions and the relabelling log name a patient, such as "Doe,
// Jane   *" followed by the birth date. The name comes in by value, so trimming it leaves the
// caller's string alone.
String_class Patient(String_class name, Datum_klasse geburtsdatum)
{
    return name.Trim() + "   *" + DatumText(geburtsdatum);
}

constexpr const char* kUmbenennungsLog = "LinkRelabelled.txt";  // newest first
constexpr int kUmbenennungsZeilen = 1000;

// Compares the packed values without a validity test, so two dates with the same packed value are
// equal even when neither is a valid date.
bool GleichesDatum(const Datum_klasse& a, const Datum_klasse& b)
{
    return a.Gepackt == b.Gepackt;
}

}  // namespace

// Stores the linked patient and the two handlers in memory; nothing is written to the database
// until LinkmodusPatientAuswaehlen runs. The id is kept as passed, and the later comparison trims
// just the id stored in the exam.
void VelmorinDatenbank_klasse::LinkmodusPatientSetzen(String_class name, Datum_klasse geburtsdatum,
                                                      String_class patientenId, int komprimieren,
                                                      const HandlerLink_class& senden,
                                                      const HandlerLink_class& schliessen)
{
    // Both flags must be set together: LinkmodusRohdatenPatientPruefen tests Status.Linkmodus,
    // while RohdatenEinfuegen tests Linkmodus before it calls that check.
    Status.Linkmodus = 1;
    Linkmodus = 1;
    name.RemoveInvalidNameChars(1);
    // Trimmed after the invalid characters are gone, because their removal can leave blanks at
    // either end.
    LinkName = name.Trim();
    LinkGeburtsdatum = geburtsdatum;
    LinkPatientenID = patientenId;
    KomprimierenBeimSchliessen = komprimieren;
    DatenSendenHandler = senden;
    SchliessenHandler = schliessen;
}

// Hands back the handler that was set before, so a caller can replace it for a while and put it
// back.
HandlerLink_class VelmorinDatenbank_klasse::SchliessenHandlerSetzen(const HandlerLink_class& handler)
{
    HandlerLink_class vorher = SchliessenHandler;
    SchliessenHandler = handler;
    return vorher;
}

// Makes the open database that of the linked patient. The scan sets unterschied when stored data
// differ from his and gestoppt at the first exam that seems to be another person's. Only the
// second case needs consent: from the user, or given in advance by fragen == 0. With erzwingen the
// scan is skipped and the exams are rewritten unasked.
void VelmorinDatenbank_klasse::LinkmodusPatientAuswaehlen(int fragen, int erzwingen)
{
    // Stays 1 when the method runs through, even after a refusal. It goes back to 0 when the
    // window closed during the question or when a needed write was not made.
    LinkAuswahlLaeuft = 1;
    PatientGefunden = 0;
    // A birth date after today is no birth date.
    Datum_klasse heute;
    heute.Heute();
    if (LinkGeburtsdatum.IstGueltig(-1, -1) &&
        static_cast<int32_t>(LinkGeburtsdatum.Gepackt) > static_cast<int32_t>(heute.Gepackt))
        LinkGeburtsdatum.Loeschen();
    // Clearing the future date above changes the member itself, so the comparison, the question
    // and the write below all work with the cleared date.
    const int geschuetzt = IstSchreibgeschuetzt();
    bool gestoppt = false;
    bool unterschied = false;
    bool angenommen = fragen == 0;
    bool schreiben = true;

    // Only a directory that cannot be trusted is rebuilt: fewer entries than exam records is the
    // normal state after deletions, and a rebuild would bring deleted exams back.
    // Entries that cannot be read now (-1: a read failed) prove no damage: nothing is written.
    const int pruefung = PhdDatei.AnzahlPruefen();
    if (pruefung == -1) {
        gestoppt = true;
        schreiben = false;
    } else if (pruefung == -2) {
        // A write-protected database cannot be rebuilt and is treated like an unreadable one.
        // Otherwise the scan below runs over the rebuilt directory.
        if (geschuetzt) {
            gestoppt = true;
            schreiben = false;
        } else {
            Reparieren(0);
        }
    }
    if (schreiben && erzwingen) {
        unterschied = true;
    } else if (schreiben) {
        const int anzahl = PhdDatei.EintragAnzahl();
        // Names are compared over their first 23 characters here, so a longer name that differs
        // only from character 24 on counts as the same.
        const String_class linkName23 = LinkName.substr(0, 23);
        for (int i = 0; i < anzahl; ++i) {
            GFRohdaten_klasse exam;
            // An entry whose exam or directory record cannot be read is passed over and can
            // neither cause a difference nor stop the scan.
            if (!RohdatenNachIndexLesen(i, exam) || PhdDatei.EintragLesen(i) != 0)
                continue;
            const GFPatientTeil_klasse& patient = *exam.PatientDaten();
            const Datum_klasse geboren = PhdDatei.Eintrag().Geburtsdatum;
            String_class id = patient.patientId;
            // The birth date comes from the directory entry, name and id from the exam itself.
            // Once set, unterschied stays set, so every later readable entry goes through the
            // looser test below even if it is identical.
            if (!GleichesDatum(geboren, LinkGeburtsdatum) ||
                linkName23 != patient.patientName.substr(0, 23) || id.Trim() != LinkPatientenID)
                unterschied = true;
            if (!unterschied)
                continue;
            // The same person with other details, for example id "12" stored and "0012" linked, is
            // no reason to ask. The scan goes on, and if it meets nobody else the database is
            // rewritten without a question.
            if (patient.patientName.NamesMatch(LinkName) && GleichesDatum(geboren, LinkGeburtsdatum))
                continue;
            // The first foreign exam ends the scan, so there is at most one question for the whole
            // database, and it names that exam's patient.
            gestoppt = true;
            if (!angenommen) {
                String_class frage;
                frage.LoadText(kFrageUebernahme);
                frage.Replace("%1", Patient(LinkName, LinkGeburtsdatum), 1, 1);
                frage.Replace("%2", Patient(patient.patientName, geboren), 1, 1);
                const int antwort = MessageDialog_class::Question(0, frage, 0, 0, 0, "");
                // Its window closed while the question stood: the database is left as it is.
                if (Rahmen && WindowCall_class::Wartet(Rahmen)) {
                    LinkAuswahlLaeuft = 0;
                    return;
                }
                // Any answer other than 6 leaves gestoppt set without consent, and the condition
                // for writing below then fails.
                angenommen = antwort == 6;
            }
            break;
        }
    }

    // Three cases write: no difference at all, differences within the same patient, or a foreign
    // patient with consent. An empty database falls under the first, so its directory gets the
    // patient too.
    if (schreiben && (!unterschied || !gestoppt || angenommen)) {
        if (geschuetzt) {
            if (unterschied)
                LinkAuswahlLaeuft = 0;
        } else if (!VorAenderung()) {
            // Written only as the holder of the writer claim: one lost meanwhile writes nothing
            // (the database told it).
            if (unterschied)
                LinkAuswahlLaeuft = 0;
        } else {
            // Taken after the question has been answered, so the lock is not held while that
            // dialog stands.
            Sperre sperre;
            // The exam records are rewritten only when something differed; the directory gets the
            // patient in either case.
            if (unterschied)
                PhfDatei.PatientdatenSetzen(LinkName, LinkGeburtsdatum, LinkPatientenID);
            if (PhdDatei.PatientSetzen(LinkName, LinkGeburtsdatum) != 0)
                LinkAuswahlLaeuft = 0;
            PhdDatei.StatusLesen(nullptr, 1);
            PhfDatei.StatusLesen(nullptr, 1);
            Initialisieren();
            PaarMerken();
        }
    }
    if (geschuetzt && gestoppt)
        MessageDialog_class::Warning(kMeldungSchreibgeschuetzt, "\n\n" + Datenbankpfad, 0, "", 0, 0);

    // The patient's exams are every exam the database shows once it is his.
    const int eintraege = PhdDatei.EintragAnzahl();
    // The count is read again because a repair or the write may have changed it. An empty database
    // or a refused take-over gives 0, and then no lines are selected.
    PatientGefunden = eintraege > 0 && (!gestoppt || angenommen) ? 1 : 0;
    if (PatientGefunden && testlisteFenster_) {
        testlisteFenster_->SelektionPufferEntleeren();
        for (int i = 0; i < eintraege; ++i)
            testlisteFenster_->ZeileAuswaehlen(i);
        testlisteFenster_->ZeileSichtbarMachen(eintraege - 1);
    }
}

// Works on the caller's table in place: an accepted exam has its raw block rewritten to the linked
// patient and stays, a refused one leaves the table. RohdatenEinfuegen therefore counts the table
// again after this call. Returns 1 if the user was asked at least once, else 0.
int VelmorinDatenbank_klasse::LinkmodusRohdatenPatientPruefen(Table_class& tabelle)
{
    if (!Status.Linkmodus)
        return 0;
    const Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    // Without program options the name check counts as switched on.
    const bool pruefen = !optionen || optionen->Daten.PatientNameCheck() != 0;
    int gefragt = 0;
    // Accepted exams are collected here and the table is refilled after the loop, so it is not
    // changed while its position is in use. An entry with a null block is not collected and so
    // drops out.
    std::vector<std::pair<int32_t, void*>> behalten;
    try {
        Table_class::Pos pos = tabelle.GetStartPosition();
        while (pos) {
            int32_t schluessel = 0;
            void* wert = nullptr;
            tabelle.GetNextAssoc(pos, schluessel, wert);
            auto* block = static_cast<uint8_t*>(wert);
            if (!block)
                continue;
            try {
                String_class name =
                    rohblock::LiesText(block, rohblock::kPatientName, rohblock::kPatientNameWidth);
                const rohblock::DatumFelder felder = rohblock::LiesDatum(block, rohblock::kBirthDate);
                Datum_klasse geboren;
                geboren.Jahr(felder.jahr);
                geboren.Monat(felder.monat);
                geboren.Tag(felder.tag);
                const int geraet = rohblock::LiesI16(block, 516);
                // An exam without a name is not refused for that; its birth date can still speak
                // against it.
                bool gut = name.IsBlank() || LinkName.NamesMatch(name);
                if (gut) {
                    // A difference of 24 days passes for an Octopus exam and 31 does not; for
                    // other devices a single day is too much.
                    const int toleranz = GeraeteFamilie(geraet) == 1 ? kOctopusToleranz : 0;
                    Datum_klasse heute;
                    heute.Heute();
                    // Birth dates are compared only if both are valid and neither lies in the
                    // future. Otherwise the name alone decides.
                    const bool beideGueltig =
                        geboren.IstGueltig(-1, -1) && LinkGeburtsdatum.IstGueltig(-1, -1) &&
                        static_cast<int32_t>(geboren.Gepackt) <= static_cast<int32_t>(heute.Gepackt) &&
                        static_cast<int32_t>(LinkGeburtsdatum.Gepackt) <= static_cast<int32_t>(heute.Gepackt);
                    if (beideGueltig && geboren.Differenz(LinkGeburtsdatum, 1) > toleranz)
                        gut = false;
                }
                if (!pruefen) {
                    // Without the name check the exam takes the linked patient unasked: the
                    // log keeps whose it was.
                    if (!gut) {
                        const String_class log = System_klasse::LogVerzeichnis() + kUmbenennungsLog;
                        System_klasse::ZeileVoranstellen(
                            log,
                            "Relabelled to the linked patient: " + Patient(name, geboren) + " -> " +
                                Patient(LinkName, LinkGeburtsdatum),
                            kUmbenennungsZeilen);
                        // Names and birth dates: for the user alone, as the other logs.
                        platform::SetModeOfPlainFile(std::string(log), S_IRUSR | S_IWUSR);
                    }
                    gut = true;
                }
                if (!gut) {
                    GFRohdaten_klasse exam(*reinterpret_cast<const GFRohBlock*>(block));
                    exam.FormatSetzen(2);
                    const GFUntersuchungsTeil_klasse& kennung = *exam.UntersuchungDaten();
                    String_class auge, geraetText;
                    auge.SetEyeText(kennung.eye, -1, 0, 0);
                    geraetText.SetDeviceKey(kennung.instrumentType);
                    String_class text, annehmen, ablehnen;
                    text.LoadText(kFrageUntersuchung);
                    text.Replace("%0",
                                 DatumText(kennung.examDate) + "    " + auge + "    " + kennung.program.Text,
                                 1, 1);
                    text.Replace("%1", Patient(name, geboren), 1, 1);
                    text.Replace("%2", Patient(LinkName, LinkGeburtsdatum), 1, 1);
                    ablehnen.LoadText(kKnopfAblehnen);
                    annehmen.LoadText(kKnopfAnnehmen);
                    // Set before the dialog opens, so that the early return after a close also
                    // reports the question.
                    gefragt = 1;
                    // The name check of the options asks the user: the question is the user's work.
                    ReceivingScope_klasse::Benutzerdialog benutzer;
                    gut = MessageDialog_class::Choice(2, 0, text, ablehnen.ToUpper(0), annehmen.ToUpper(0),
                                                      "", 0, 0, 0) == 12;
                    // The database closed while the question stood (the link's close, a second
                    // start's, the end of the session): the answer acts on nothing, and no exam
                    // of the call is filed anywhere.
                    if (!Geoeffnet || (Rahmen && WindowCall_class::Wartet(Rahmen))) {
                        // With the table empty, RohdatenEinfuegen counts 0 exams and returns
                        // before it writes anything.
                        tabelle.RemoveAll();
                        return gefragt;
                    }
                }
                if (gut) {
                    // Written even when the exam matched already, so that all accepted exams carry
                    // identical patient data. Name and id are cut to 63 and 15 characters.
                    rohblock::SchreibText(block, rohblock::kPatientName, rohblock::kPatientNameWidth,
                                          LinkName.substr(0, 63));
                    rohblock::DatumFelder neu = rohblock::DatumFelderAus(LinkGeburtsdatum);
                    neu.kurzesJahr = 0;
                    rohblock::SchreibDatum(block, rohblock::kBirthDate, neu);
                    rohblock::SchreibText(block, rohblock::kPatientId, rohblock::kPatientIdWidth,
                                          LinkPatientenID.substr(0, 15));
                    rohblock::SchreibI32(block, kLinkMarke, 1);
                    behalten.emplace_back(schluessel, wert);
                } else {
                    // The refused exam leaves the table, but its block still belongs to the
                    // caller, so the mark is set to 0 there.
                    rohblock::SchreibI32(block, kLinkMarke, 0);
                }
            } catch (...) {
                // An exam that fails is reported and dropped, and the loop goes on with the next.
                // Since collecting it is the last step, a half rewritten block is never kept.
                FehlerMelden(-1, "LinkmodusRohdatenPatientPruefen", kQuelle, 2948);
            }
        }
    } catch (...) {
        FehlerMelden(-2, "LinkmodusRohdatenPatientPruefen", kQuelle, 2958);
        return gefragt;
    }
    tabelle.RemoveAll();
    for (auto& [schluessel, wert] : behalten)
        tabelle.Add(schluessel, wert);
    return gefragt;
}

// Hands the stored exams to the link one at a time, from the last entry to the first, while the
// insert hands over its whole batch in one call. Exams that cannot be read are skipped.
void VelmorinDatenbank_klasse::AlleDatenSenden()
{
    if (!DatenSendenHandler.IsSet())
        return;
    Sperre sperre;
    for (int i = PhdDatei.EintragAnzahl() - 1; i >= 0; --i) {
        GFRohdaten_klasse exam;
        if (!RohdatenNachIndexLesen(i, exam))
            continue;
        // RohdatenNachIndexLesen leaves the exam in format 2; it is set to 1 before its raw block
        // is taken for the link.
        exam.FormatSetzen(1);
        GFRohBlock block = *reinterpret_cast<const GFRohBlock*>(exam.Kopf());
        void* wert = block.data();
        SendeTabelle.RemoveAll();
        SendeTabelle.Add(0, wert);
        DatenSendenHandler.Call(this);
        // The table points at a block that lives only for this pass, so it is emptied before the
        // block goes out of scope. The handler must not keep the pointer.
        SendeTabelle.RemoveAll();
    }
}

// Passes the patient of the first selected exam to the perimeter software and starts it. Returns 0
// without a start if the configured device is 4 or no exam could be loaded.
int VelmorinDatenbank_klasse::PerimeterAktivieren()
{
    if (PerimeterSoftwareGeraet() == 4)
        return 0;
    // Stays empty if there is no list, no selection, a failed read or an exception, and all of
    // these end in the same warning.
    std::vector<uint8_t> erste;
    TestlisteListbox_klasse* liste = testlisteFenster_ ? testlisteFenster_->Listbox() : nullptr;
    if (liste && !liste->Auswahl().IsEmpty()) {
        try {
            // RohdatenLaden fills in every selected exam, so three selected lines need three
            // blocks although only the first is used.
            std::vector<uint8_t> puffer(static_cast<std::size_t>(liste->Auswahl().GetCount()) *
                                        rohblock::kGroesse);
            // Compared with 1 because a failed read returns -1, which would also count as true.
            if (RohdatenLaden(&liste->Auswahl(), puffer.data()) == 1)
                erste.assign(puffer.begin(), puffer.begin() + rohblock::kGroesse);
        } catch (...) {
            FehlerMelden(-1, "PerimeterAktivieren", kQuelle, 3076);
        }
    }
    if (erste.empty()) {
        MessageDialog_class::Warning(0, "No patient selected", 0, "", 0, 0);
        return 0;
    }
    GFRohdaten_klasse exam(*reinterpret_cast<const GFRohBlock*>(erste.data()));
    exam.FormatSetzen(2);
    const GFPatientTeil_klasse& patient = *exam.PatientDaten();
    // Splits at the first comma: "Doe, Jane" gives "Doe" and, once trimmed, "Jane". Without a
    // comma the whole name goes into the first part and the second stays empty.
    const std::size_t komma = patient.patientName.find(',');
    String_class vor = patient.patientName.substr(0, komma);
    String_class nach =
        komma == std::string::npos ? String_class() : String_class(patient.patientName.substr(komma + 1));
    String_class id = patient.patientId;
    // The patient's data are written before the start, so that they are in place when the software
    // comes up.
    GdtStammdatenSchreiben(vor.Trim(), nach.Trim(), id.Trim(), patient.birthDate);
    PerimeterSoftwareStarten();
    return 1;
}
