// The questions of the receiving left unanswered: bad device files of each kind, then good ones.
// The plug-ins, loaded as a host loads them, go on converting at their beat under the questions
// they stand, each good file once; the questions go with the plug-in. Answered later, through a
// dialog script that held them open, they still do what they offer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/OpenDocument.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/hfa/HfaImport.h"
#include "receivers/hfa/HfaLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "receivers/pdif_dicom/PdifPerimeter.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;
using empfangstest::AlsText;
using empfangstest::BackupSetzen;
using empfangstest::Datei;
using empfangstest::EinstiegeSuchen;
using empfangstest::EmpfangZuruecksetzen;
using empfangstest::ImportSpurenLoeschen;
using empfangstest::kFormatFixtures;
using empfangstest::kHfaFixtures;
using empfangstest::Names;
using empfangstest::ProcessEventsFor;
using empfangstest::TextOf;
using Clock = std::chrono::steady_clock;

namespace {
const char* const kEndungen[] = {".OC1", ".hfa", ".pdi", ".dcm", ".gftemp"};
const std::string kBericht = "IMPORT-ERROR-REPORT.txt";
const std::string kLoeschFrage = "Delete the file that made the trouble ?";

std::string Fixtur(const fs::path& pfad)
{
    return TextOf(pfad.string());
}

void Ablegen(const std::string& ordner, const std::vector<Datei>& dateien)
{
    for (const Datei& datei : dateien)
        std::ofstream(ordner + datei.name, std::ios::binary) << datei.inhalt;
}

void Aufraeumen(const std::string& ordner)
{
    for (const auto& eintrag : fs::directory_iterator(ordner))
        for (const char* endung : kEndungen)
            if (eintrag.path().extension() == endung)
                fs::remove(eintrag.path());
    fs::remove_all(System_klasse::LogVerzeichnis() + "ErrorFiles");
    fs::remove(System_klasse::LogVerzeichnis() + kBericht);
}

// The texts of the message dialogs on the screen, and whether one of them runs modally.
std::vector<std::string> StehendeDialoge()
{
    std::vector<std::string> texte;
    for (QWidget* fenster : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(fenster) || !fenster->isVisible())
            continue;
        std::string text;
        for (const QLabel* label : fenster->findChildren<QLabel*>())
            text += label->text().toStdString();
        texte.push_back(text);
    }
    return texte;
}

int Mit(const std::vector<std::string>& texte, const std::string& teil)
{
    int anzahl = 0;
    for (const std::string& text : texte)
        anzahl += text.find(teil) != std::string::npos ? 1 : 0;
    return anzahl;
}

struct PlugIn {
    const char* name;
    const char* pfad;
    std::vector<Datei> schlecht;
    std::vector<Datei> gut;
    std::string frage;  // what the questions the bad files raise say
    int fragen;         // how many stand
};
}  // namespace

TEST(UnansweredNotices, ThePlugInsConvertEveryGoodFileOnceUnderTheQuestionsOfTheBadOnes)
{
    const std::string laerm = "\x13\x11zz!!<<>>";
    const std::string muell(5000, '\x7F');
    const PlugIn plugins[] = {
        {"Kalvenor (Octopus)",
         KALVENOR_PATH,
         {{"bad1.OC1", std::string(200, 'x')},
          {"bad2.OC1", muell},
          {"bad3.OC1", AlsText(octodatei::O123()).substr(0, 600)},
          {"bad4.OC1", "PE"}},
         {{"good1.OC1", AlsText(octodatei::O123())},
          {"good2.OC1", AlsText(octodatei::Per("G2"))},
          {"good3.OC1", AlsText(octodatei::O301())}},
         kBericht,
         1},
        {"Brisault (HFA)",
         BRISAULT_PATH,
         {{"bad1.hfa", laerm}, {"bad2.hfa", muell}, {"bad3.hfa", ""}, {"bad4.hfa", "0A0B"}},
         {{"good1.hfa", Fixtur(kHfaFixtures + "/hfa_1031_right.hfa")},
          {"good2.hfa", Fixtur(kHfaFixtures + "/hfa_1033_left.hfa")}},
         kLoeschFrage,
         4},
        {"Semtiva (PDIF and DICOM)",
         SEMTIVA_PATH,
         {{"bad1.dcm", muell},
          {"bad2.dcm", Fixtur(kFormatFixtures / "dicom/zero.dcm")},
          {"bad3.pdi", Fixtur(kFormatFixtures / "pdif/short.pdi")},
          {"bad4.dcm", Fixtur(kFormatFixtures / "dicom/short_100.dcm")}},
         {{"good1.pdi", Fixtur(kFormatFixtures / "pdif/right.pdi")},
          {"good2.dcm", Fixtur(kFormatFixtures / "dicom/opv_threshold.dcm")}},
         kBericht,
         1},
    };
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(austausch);
    for (const PlugIn& p : plugins) {
        SCOPED_TRACE(p.name);
        Aufraeumen(austausch);
        void* library = dlopen(p.pfad, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto [init, exit, reset, version] = EinstiegeSuchen(library);
        ASSERT_TRUE(init && exit && reset);
        const int32_t datei = init(0);
        ASSERT_NE(datei, 0);
        EXPECT_EQ(reset(datei, 0), 1);

        // The bad files: their questions come up and stand, unanswered.
        Ablegen(austausch, p.schlecht);
        const auto start = Clock::now();
        while (Mit(StehendeDialoge(), p.frage) < p.fragen && Clock::now() - start < std::chrono::seconds(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(Mit(StehendeDialoge(), p.frage), p.fragen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // The good files come while they stand: each is converted, once, within 30 s.
        Ablegen(austausch, p.gut);
        const auto gekommen = Clock::now();
        while (Names(austausch, ".gftemp").size() < p.gut.size() &&
               Clock::now() - gekommen < std::chrono::seconds(30))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ProcessEventsFor(3500);  // one beat more: nothing is converted twice
        EXPECT_EQ(Names(austausch, ".gftemp").size(), p.gut.size());
        for (const Datei& gut : p.gut)
            EXPECT_FALSE(fs::exists(austausch + gut.name)) << gut.name;
        EXPECT_EQ(Mit(StehendeDialoge(), p.frage), p.fragen);

        // The questions are the plug-in's: they go with it, and nothing of it is left to run.
        EXPECT_EQ(exit(datei), 1);
        EXPECT_EQ(dlclose(library), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProcessEventsFor(100);
        EXPECT_EQ(Mit(StehendeDialoge(), p.frage), 0);
    }
    Aufraeumen(austausch);
}

// The pick-ups linked into the test, with the script holding their questions open: the good
// files are converted under them, and an answer given later still opens the report or deletes
// the file.
class HeldQuestions : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{35, "HFA import failed."},
                          {38, "Octopus import failed."},
                          {44, "PDIF import failed."},
                          {55001, "Open the report?"},
                          {55074, "Cannot delete the file"}});
        receive = testenv::FreshDir("held-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        log = System_klasse::LogVerzeichnis();
        fs::create_directories(log);
        ImportSpurenLoeschen(log, {"OC1", "hfa", "pdi", "dcm"});
        BackupSetzen(0, "");
        ImportFehlerAnzahl() = PdifFehlerAnzahl() = DicomFehlerAnzahl() = 0;
        testenv::Dialogs().Allow(DialogRequest::Kind::Question);
        platform::TakeOpenedDocuments();
    }
    void TearDown() override { EmpfangZuruecksetzen(); }

    std::string receive, log;
};

TEST_F(HeldQuestions, TheReportQuestionStandsCountedAndOpensTheReportWhenAnswered)
{
    OctoPerimeter_klasse octoGeraet;
    OctoImport_klasse octopus{octoGeraet};
    PdifPerimeter_klasse pdif;
    const struct {
        const char* name;
        std::function<void()> abfragen;
        Datei schlecht;
        Datei gut;
    } cases[] = {
        {"Octopus",
         [&] { octopus.Abfragen(); },
         {"bad.OC1", std::string(200, 'x')},
         {"good.OC1", AlsText(octodatei::O123())}},
        {"PDIF",
         [&] { pdif.Abfragen(); },
         {"bad.pdi", Fixtur(kFormatFixtures / "pdif/short.pdi")},
         {"good.pdi", Fixtur(kFormatFixtures / "pdif/right.pdi")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(receive);
        fs::create_directories(receive);
        testenv::Dialogs().ClearShown();

        Ablegen(receive, {c.schlecht});
        c.abfragen();
        ASSERT_EQ(testenv::Dialogs().HeldQuestions(), 1u);
        // Bad again at the next poll, a good file besides: converted; still one question, asked
        // twice.
        Ablegen(receive, {c.gut, {"2" + c.schlecht.name, c.schlecht.inhalt}});
        c.abfragen();
        EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
        EXPECT_FALSE(fs::exists(receive + c.gut.name));
        EXPECT_EQ(testenv::Dialogs().HeldQuestions(), 1u);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(kBericht), std::string::npos);
        EXPECT_TRUE(platform::TakeOpenedDocuments().empty());

        ASSERT_TRUE(testenv::Dialogs().AnswerHeld(kDialogYes));
        const auto geoeffnet = platform::TakeOpenedDocuments();
        ASSERT_EQ(geoeffnet.size(), 1u);
        EXPECT_EQ(geoeffnet[0].path, log + kBericht);
        EXPECT_EQ(testenv::Dialogs().HeldQuestions(), 0u);
    }
}

TEST_F(HeldQuestions, TheDeleteQuestionKeepsTheFileUntilItIsAnswered)
{
    HfaPerimeter_klasse geraet;
    geraet.Einstellungen().datumsFormat = 1031;
    HfaImport_klasse hfa{geraet};
    Ablegen(receive, {{"bad.COM2.hfa", "0A0B"}});
    hfa.Abfragen();
    ASSERT_EQ(testenv::Dialogs().HeldQuestions(), 1u);
    EXPECT_EQ(Names(receive, ".hfa"), std::vector<std::string>{"^bad.COM2.hfa"});

    // A good file under the standing question: converted at the next poll.
    Ablegen(receive, {{"good.hfa", Fixtur(kHfaFixtures + "/hfa_1031_right.hfa")}});
    hfa.Abfragen();
    EXPECT_EQ(Names(receive, ".gftemp").size(), 1u);
    EXPECT_EQ(Names(receive, ".hfa"), std::vector<std::string>{"^bad.COM2.hfa"});

    // Answered yes: the file goes into the error files, and the report question follows.
    ASSERT_TRUE(testenv::Dialogs().AnswerHeld(kDialogYes));
    EXPECT_TRUE(Names(receive, ".hfa").empty());
    EXPECT_EQ(Names(log + "ErrorFiles").size(), 1u);
    ASSERT_EQ(testenv::Dialogs().HeldQuestions(), 1u);
    ASSERT_TRUE(testenv::Dialogs().AnswerHeld(kDialogYes));
    const auto geoeffnet = platform::TakeOpenedDocuments();
    ASSERT_EQ(geoeffnet.size(), 1u);
    EXPECT_EQ(geoeffnet[0].path, log + kBericht);
}
