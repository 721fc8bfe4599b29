// Link mode of a product database: the take-over of its exams for the practice software's
// patient, the check of inserted exams against him, sending every exam, and the perimeter start
// without a selected exam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/HandlerLink.h"
#include "core/Options.h"
#include "formats/ExchangeOptions.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"

using namespace dbtest;

namespace {

// Runs a database linked to one patient against scripted dialog answers and checks which exams it
// takes, relabels, refuses or sends. A test fills a LinkDatenbank, binds the patient with Binden
// and calls one link method, then reads the outcome back through Ids, Namen and Fragen. Fuellen
// comes before Binden, so those exams go in under the names they carry. Answers are queued and the
// shown dialogs cleared before the call under test, so that just its own questions count. The
// options are reached through a program-wide pointer that each LinkDatenbank sets and clears, so
// two must not live at once.
Datum_klasse Geboren(int tag, int monat, int jahr)
{
    Datum_klasse d;
    DatumSetzen(d, tag, monat, jahr);
    return d;
}

// Exam k of the patient with that birth date, patient id and instrument.
std::unique_ptr<GFRohdaten_klasse> ExamVon(const std::string& name, int k, Datum_klasse geboren,
                                           const std::string& id = "", int geraet = 0)
{
    auto exam = Exam(name, k);
    // The patient and exam fields are written in format 2, and the exam goes back to format 1
    // before it is handed on.
    exam->FormatSetzen(2);
    exam->PatientDaten()->birthDate = geboren;
    exam->PatientDaten()->patientId = id;
    exam->UntersuchungDaten()->instrumentType = geraet;
    exam->FormatSetzen(1);
    return exam;
}

// Keeps just the dialogs that want a decision, so its size is the number of times the user was
// asked since the last ClearShown; warnings and notices do not count.
std::vector<std::string> Fragen()
{
    std::vector<std::string> texte;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::Question || r.kind == DialogRequest::Kind::Choice)
            texte.push_back(r.text);
    return texte;
}

// The base part is built before the options are set and torn down after the pointer is cleared, so
// its destructor already runs without options.
struct LinkDatenbank : OffeneDatenbank {
    explicit LinkDatenbank(const std::string& name) : OffeneDatenbank(name)
    {
        optionen.Daten.SetPatientNameCheck(1);
        Laufmodi::Programm().Optionen = &optionen;
    }
    ~LinkDatenbank() { Laufmodi::Programm().Optionen = nullptr; }
    // Takes over the exams and drops them on return. A failed ASSERT leaves just this helper, and
    // the calling test goes on.
    void Fuellen(std::vector<std::unique_ptr<GFRohdaten_klasse>> exams)
    {
        ExamTabelle t;
        for (auto& e : exams)
            t.Dazu(std::move(e));
        ASSERT_EQ(db.RohdatenEinfuegen(&t.tabelle, 0, 0, 1), static_cast<int>(t.exams.size()));
    }
    void Binden(const std::string& name, Datum_klasse geboren, const std::string& id)
    {
        // The handler keeps the address of this object for later calls, so a bound LinkDatenbank
        // must stay where it is. The second handler is left empty.
        db.LinkmodusPatientSetzen(name, geboren, id, 1, HandlerLink_class(this, &LinkDatenbank::Senden),
                                  HandlerLink_class());
    }
    // Called by the database during AlleDatenSenden with itself as the untyped argument. It notes
    // how many exams wait in SendeTabelle and the day of the first one.
    int Senden(void* datenbank)
    {
        auto* d = static_cast<VelmorinDatenbank_klasse*>(datenbank);
        gesendet.push_back(static_cast<int>(d->SendeTabelle.GetCount()));
        void* block = d->SendeTabelle.GetAt(0);
        GFRohdaten_klasse exam(*static_cast<const GFRohBlock*>(block));
        exam.FormatSetzen(2);
        tage.push_back(exam.UntersuchungDaten()->examDate.Tag(Datum_klasse::kNurLesen));
        return 1;
    }
    // An entry that cannot be read is left out, so the list is then shorter than EintragAnzahl and
    // the comparison fails.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (int i = 0; i < db.EintragAnzahl(); ++i) {
            GFRohdaten_klasse exam;
            if (db.RohdatenNachIndexLesen(i, exam))
                ids.push_back(exam.PatientDaten()->patientId);
        }
        return ids;
    }

    Optionen_klasse optionen;
    // One number per call of Senden: the exams in the table at that moment.
    std::vector<int> gesendet;
    // Day of the month of the exam sent, in the order of the calls.
    std::vector<int> tage;
};

}  // namespace

TEST(LinkMode, TheLinkedPatientsOwnExamsAreTakenOverWithoutAQuestionAndSelected)
{
    LinkDatenbank o("link_own");
    std::vector<std::unique_ptr<GFRohdaten_klasse>> exams;
    exams.push_back(ExamVon("Berg, Anna", 1, Geboren(3, 4, 1950), "77"));
    exams.push_back(ExamVon("Berg, Anna", 2, Geboren(3, 4, 1950), "77"));
    o.Fuellen(std::move(exams));
    testenv::Dialogs().ClearShown();
    o.Binden("Berg, Anna", Geboren(3, 4, 1950), "77");
    o.db.LinkmodusPatientAuswaehlen(1, 0);
    EXPECT_TRUE(Fragen().empty());
    EXPECT_EQ(o.db.PatientGefunden, 1);
    EXPECT_EQ(o.db.LinkAuswahlLaeuft, 1);
    EXPECT_EQ(o.host.liste.auswahl.GetCount(), 2);
}

TEST(LinkMode, AnotherPatientsExamsAreTakenOverOnlyWhenTheUserSaysSo)
{
    // 7 is no and 6 is yes. After no the exam stays with "Fremd, Otto" and id 5; after yes it
    // carries "Berg, Anna" and id 77.
    for (const int antwort : {7, 6}) {
        LinkDatenbank o("link_other");
        std::vector<std::unique_ptr<GFRohdaten_klasse>> exams;
        exams.push_back(ExamVon("Fremd, Otto", 1, Geboren(1, 1, 1940), "5"));
        o.Fuellen(std::move(exams));
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().Answer(antwort);
        o.Binden("Berg, Anna", Geboren(3, 4, 1950), "77");
        o.db.LinkmodusPatientAuswaehlen(1, 0);
        ASSERT_EQ(Fragen().size(), 1u);
        if (antwort == 7) {
            EXPECT_EQ(Namen(o.db), std::vector<std::string>{"Fremd, Otto"});
            EXPECT_EQ(o.Ids(), std::vector<std::string>{"5"});
            EXPECT_EQ(o.db.PatientGefunden, 0);
        } else {
            EXPECT_EQ(Namen(o.db), std::vector<std::string>{"Berg, Anna"});
            EXPECT_EQ(o.Ids(), std::vector<std::string>{"77"});
            EXPECT_EQ(o.db.PatientGefunden, 1);
        }
    }
}

TEST(LinkMode, InsertedExamsAreCheckedAgainstTheLinkedPatient)
{
    struct Fall {
        const char* name;
        std::string patient;
        // Days added to the linked birth date, 3 April 1950: 30 gives 3 May, which passes unasked
        // for an Octopus exam, and 31 gives 4 May, which brings the question.
        int tageDaneben;
        int geraet;
        int namenPruefen;
        int antwort;  // 0: no question expected
        // 1 when the exam goes in, 0 when it is refused; it serves both as the expected entry
        // count and as the expected header value.
        int genommen;
    };
    const Fall faelle[] = {
        {"same patient", "Berg, Anna", 0, 0, 1, 0, 1},
        {"no name", "", 0, 0, 1, 0, 1},
        {"Octopus 30 days off", "Berg, Anna", 30, 1, 1, 0, 1},
        {"Octopus 31 days off, refused", "Berg, Anna", 31, 1, 1, 11, 0},
        {"HFA a day off, accepted", "Berg, Anna", 1, 0, 1, 12, 1},
        {"another patient, refused", "Fremd, Otto", 0, 0, 1, 11, 0},
        {"another patient without the name check", "Fremd, Otto", 0, 0, 0, 0, 1},
    };
    for (const Fall& f : faelle) {
        // Each case needs a database that starts empty, because the entry count is compared with 0
        // or 1.
        LinkDatenbank o("link_check");
        o.optionen.Daten.SetPatientNameCheck(static_cast<uint8_t>(f.namenPruefen));
        o.Binden("Berg, Anna", Geboren(3, 4, 1950), "77");
        Datum_klasse geboren = Geboren(3, 4, 1950);
        geboren.TageAddieren(f.tageDaneben);
        ExamTabelle t;
        // The id "x" differs from the linked 77, yet "same patient" expects no question: a
        // differing id alone is no reason to ask.
        t.Dazu(ExamVon(f.patient, 1, geboren, "x", f.geraet));
        testenv::Dialogs().ClearShown();
        if (f.antwort)
            testenv::Dialogs().Answer(f.antwort);
        o.db.RohdatenEinfuegen(&t.tabelle, 1, 0, 0);
        EXPECT_EQ(Fragen().size(), f.antwort ? 1u : 0u) << f.name;
        EXPECT_EQ(o.db.EintragAnzahl(), f.genommen) << f.name;
        const uint8_t* block = reinterpret_cast<const uint8_t*>(t.exams.front()->Kopf());
        // The outcome is also read from the caller's own exam, whose header holds 1 or 0 at byte
        // 32 after the insertion.
        EXPECT_EQ(rohblock::LiesI32(block, 32), f.genommen) << f.name;
        if (f.genommen) {
            // Whatever is taken ends up under the linked patient, even the exam without a name
            // and, with the name check off, that of "Fremd, Otto".
            EXPECT_EQ(Namen(o.db), std::vector<std::string>{"Berg, Anna"}) << f.name;
            EXPECT_EQ(o.Ids(), std::vector<std::string>{"77"}) << f.name;
        }
    }
}

TEST(LinkMode, SendingAllExamsHandsThemOverOneAtATimeFromTheLast)
{
    LinkDatenbank o("link_send");
    std::vector<std::unique_ptr<GFRohdaten_klasse>> exams;
    for (int k = 1; k <= 3; ++k)
        exams.push_back(ExamVon("Berg, Anna", k, Geboren(3, 4, 1950), "77"));
    o.Fuellen(std::move(exams));
    o.Binden("Berg, Anna", Geboren(3, 4, 1950), "77");
    o.db.AlleDatenSenden();
    EXPECT_EQ(o.gesendet, (std::vector<int>{1, 1, 1}));
    std::vector<int> erwartet;
    // The expected days are read back from the last index down, so the test does not depend on how
    // the database sorted the exams.
    for (int i = o.db.EintragAnzahl() - 1; i >= 0; --i) {
        GFRohdaten_klasse exam;
        ASSERT_TRUE(o.db.RohdatenNachIndexLesen(i, exam));
        erwartet.push_back(exam.UntersuchungDaten()->examDate.Tag(Datum_klasse::kNurLesen));
    }
    EXPECT_EQ(o.tage, erwartet);
}

TEST(LinkMode, ThePerimeterStartNeedsASelectedExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    LinkDatenbank o("link_perimeter");
    OptionsRecord optionen;
    optionen.SetConfiguredDevice(7, 15);
    AustauschOptionenSetzen(&optionen);
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(o.db.PerimeterAktivieren(), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown().front().text, "No patient selected");
    // The database must see this change without another AustauschOptionenSetzen. With no device
    // the start ends silently although still no exam is selected; both cases return 0, so the
    // dialogs tell them apart.
    optionen.SetConfiguredDevice(7, OptionsRecord::kNoDevice);
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(o.db.PerimeterAktivieren(), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    // The record is a local of this test, so the pointer to it must be gone before it is.
    AustauschOptionenSetzen(nullptr);
}
