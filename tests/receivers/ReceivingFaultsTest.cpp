// Faults at every file operation of a plug-in's poll, with nobody at the computer: the plug-ins,
// loaded as a host loads them, tell each in a notice that stands and go on converting; every good
// file is converted within 30 s, once. A modal run on the way fails the test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/System.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using empfangstest::AlsText;
using empfangstest::BackupSetzen;
using empfangstest::Datei;
using empfangstest::EinstiegeSuchen;
using empfangstest::ImportSpurenLoeschen;
using empfangstest::kFormatFixtures;
using empfangstest::kHfaFixtures;
using empfangstest::Names;
using empfangstest::ProcessEventsFor;
using empfangstest::TextOf;
using Clock = std::chrono::steady_clock;

namespace {

// Closes every modal window that comes up and remembers its class: nothing of the receiving may
// wait for a user.
class ModalWache {
public:
    ModalWache()
    {
        QObject::connect(&takt_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                gesehen.push_back(modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        takt_.start(100);
    }
    std::vector<std::string> gesehen;

private:
    QTimer takt_;
};

// The first lines of the notices on the screen (the dialogs with one button), each with how many
// show it.
std::map<std::string, int> StehendeArten()
{
    std::map<std::string, int> arten;
    for (QWidget* fenster : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(fenster) || !fenster->isVisible())
            continue;
        int knoepfe = 0;
        for (const QPushButton* knopf : fenster->findChildren<QPushButton*>())
            knoepfe += knopf->isVisible() ? 1 : 0;
        if (knoepfe != 1)
            continue;
        std::string text;
        for (const QLabel* label : fenster->findChildren<QLabel*>())
            text += label->text().toStdString();
        ++arten[text.substr(0, text.find('\n'))];
    }
    return arten;
}

struct PlugIn {
    const char* name;
    const char* pfad;
    std::vector<std::string> endungen;
    Datei schlecht;
    std::vector<Datei> gut;
};

struct Fehler {
    const char* name;
    bool mitSchlechterDatei;  // the fault lies on the way of a file that fails to convert
    bool wartet = false;      // the good device files wait under their names until the fault goes
    std::function<void(const PlugIn&)> setzen;
    std::function<void(const PlugIn&)> aufheben;
};
}  // namespace

TEST(ReceivingFaults, EveryGoodFileIsConvertedOnceWithinThirtySecondsWhateverFailsOnTheWay)
{
    const PlugIn plugins[] = {
        {"Kalvenor (Octopus)",
         KALVENOR_PATH,
         {"OC1"},
         {"bad.OC1", std::string(200, 'x')},
         {{"good1.OC1", AlsText(octodatei::O123())}, {"good2.OC1", AlsText(octodatei::O301())}}},
        {"Brisault (HFA)",
         BRISAULT_PATH,
         {"hfa"},
         {"bad.hfa", std::string(5000, '\x7F')},
         {{"good1.hfa", TextOf(kHfaFixtures + "/hfa_1031_right.hfa")},
          {"good2.hfa", TextOf(kHfaFixtures + "/hfa_1033_left.hfa")}}},
        {"Semtiva (PDIF and DICOM)",
         SEMTIVA_PATH,
         {"pdi", "dcm"},
         {"bad.pdi", TextOf((kFormatFixtures / "pdif/short.pdi").string())},
         {{"good1.pdi", TextOf((kFormatFixtures / "pdif/right.pdi").string())},
          {"good2.dcm", TextOf((kFormatFixtures / "dicom/opv_threshold.dcm").string())}}},
    };
    const std::string austausch = System_klasse::ExchangeVerzeichnis();
    const std::string log = System_klasse::LogVerzeichnis();
    // Never made: not mounted. A short path, which fits the options field.
    const std::string share = testenv::ShortDir("faults") + "share/";
    fs::create_directories(austausch);
    fs::create_directories(log);
    // A plug-in polls on a thread of its own: a poll under way may write a name between its
    // removal here and what takes its place, so each fault is set again until it stands.
    auto bisEsSteht = [](const std::function<void()>& setzen, const std::function<bool()>& steht) {
        for (int versuch = 0; versuch < 100; ++versuch) {
            setzen();
            if (steht())
                return;
        }
        ADD_FAILURE() << "the fault did not stand";
    };
    // A name the operation needs taken by a folder holding a file: no write or rename gets it.
    auto versperren = [&](const std::string& pfad) {
        bisEsSteht(
            [&] {
                std::error_code fehler;
                fs::remove_all(pfad, fehler);
                fs::create_directories(pfad, fehler);
                std::ofstream(pfad + "/keep") << "x";
            },
            [&] { return fs::exists(pfad + "/keep"); });
    };
    const Fehler fehler[] = {
        {"the backup folder missing", false, true, [&](const PlugIn&) { BackupSetzen(1, share); },
         [&](const PlugIn&) { fs::create_directories(share); }},
        {"a device file unreadable", false, false,
         [&](const PlugIn& p) { versperren(austausch + "unreadable." + p.endungen[0]); },
         [&](const PlugIn&) {
             for (const auto& eintrag : fs::directory_iterator(austausch))
                 if (eintrag.path().filename().string().find("unreadable") != std::string::npos)
                     fs::remove_all(eintrag.path());
         }},
        {"the last device file's copy failing", false, false,
         [&](const PlugIn& p) {
             for (const std::string& endung : p.endungen)
                 versperren(log + "LastRawdata." + endung + ".bak");
         },
         [&](const PlugIn& p) {
             for (const std::string& endung : p.endungen)
                 fs::remove_all(log + "LastRawdata." + endung + ".bak");
         }},
        {"the error report's copy failing", true, false,
         [&](const PlugIn&) {
             bisEsSteht(
                 [&] {
                     std::error_code fehler;
                     fs::remove_all(log + "ErrorFiles", fehler);
                     std::ofstream(log + "ErrorFiles") << "not a folder";
                 },
                 [&] { return fs::is_regular_file(log + "ErrorFiles"); });
         },
         [&](const PlugIn&) { fs::remove_all(log + "ErrorFiles"); }},
        {"the report line failing", true, false,
         [&](const PlugIn&) { versperren(log + "IMPORT-ERROR-REPORT.txt"); },
         [&](const PlugIn&) { fs::remove_all(log + "IMPORT-ERROR-REPORT.txt"); }},
    };

    ModalWache wache;
    for (const PlugIn& p : plugins) {
        SCOPED_TRACE(p.name);
        for (const auto& eintrag : fs::directory_iterator(austausch))
            fs::remove_all(eintrag.path());
        ImportSpurenLoeschen(log, {"OC1", "hfa", "pdi", "dcm"});
        void* library = dlopen(p.pfad, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto [init, exit, reset, version] = EinstiegeSuchen(library);
        ASSERT_TRUE(init && exit && reset);
        const int32_t datei = init(0);
        ASSERT_NE(datei, 0);
        // A test that ends early still ends the module: its polls stop before the process ends.
        auto ende = qScopeGuard([exit = exit, datei] { exit(datei); });
        EXPECT_EQ(reset(datei, 0), 1);

        std::size_t erwartet = 0;
        int runde = 0;
        for (const Fehler& f : fehler) {
            SCOPED_TRACE(f.name);
            ++runde;
            f.setzen(p);
            if (f.mitSchlechterDatei)
                std::ofstream(austausch + std::to_string(runde) + p.schlecht.name, std::ios::binary)
                    << p.schlecht.inhalt;
            for (const Datei& gut : p.gut)
                std::ofstream(austausch + std::to_string(runde) + gut.name, std::ios::binary) << gut.inhalt;
            erwartet += p.gut.size();
            const auto start = Clock::now();
            while (Names(austausch, ".gftemp").size() < erwartet &&
                   Clock::now() - start < std::chrono::seconds(30))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_EQ(Names(austausch, ".gftemp").size(), erwartet);
            auto wartend = [&] {
                std::size_t anzahl = 0;
                for (const Datei& gut : p.gut)
                    anzahl += fs::exists(austausch + std::to_string(runde) + gut.name) ? 1 : 0;
                return anzahl;
            };
            // The last file taken may still be on its way back to waiting.
            const std::size_t sollWarten = f.wartet ? p.gut.size() : 0u;
            const auto gestellt = Clock::now();
            while (wartend() != sollWarten && Clock::now() - gestellt < std::chrono::seconds(30))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_EQ(wartend(), sollWarten);
            EXPECT_TRUE(wache.gesehen.empty()) << wache.gesehen.front();
            wache.gesehen.clear();
            // Each kind of notice stands once, however often it was told.
            for (const auto& [art, anzahl] : StehendeArten())
                EXPECT_EQ(anzahl, 1) << art;
            if (f.wartet) {
                EXPECT_EQ(StehendeArten().count("The backup folder"), 1u);  // told as the folder's
            }
            f.aufheben(p);
            if (f.wartet) {
                // The fault gone, the waiting files go at a later poll, their exams not twice.
                const auto zurueck = Clock::now();
                while ((wartend() > 0 || Names(share).size() < p.gut.size()) &&
                       Clock::now() - zurueck < std::chrono::seconds(30))
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                EXPECT_EQ(wartend(), 0u);
                EXPECT_EQ(Names(austausch, ".gftemp").size(), erwartet);
                EXPECT_EQ(Names(share).size(), p.gut.size());
                // The copies written there again: the notice that told the folder away is gone.
                const auto weg = [] { return StehendeArten().count("The backup folder") == 0; };
                const auto geschrieben = Clock::now();
                while (!weg() && Clock::now() - geschrieben < std::chrono::seconds(30))
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                EXPECT_TRUE(weg());
                BackupSetzen(0, "");
                fs::remove_all(share);
            }
        }

        ProcessEventsFor(3500);  // one beat more: nothing was converted twice
        EXPECT_EQ(Names(austausch, ".gftemp").size(), erwartet);
        ende.dismiss();
        EXPECT_EQ(exit(datei), 1);
        EXPECT_EQ(dlclose(library), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProcessEventsFor(100);
    }
    for (const auto& eintrag : fs::directory_iterator(austausch))
        fs::remove_all(eintrag.path());
    ImportSpurenLoeschen(log, {"OC1", "hfa", "pdi", "dcm"});
}
