// Inside the receiving nothing waits for a user: every notice, whatever raises it, stands, one of
// a kind and counted; a modal run of any other window is refused and fails the test that started
// it (the test main's handler).
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/MessageService.h"
#include "core/ReceivingScope.h"
#include "core/Velmorin.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"

namespace {
// Records the modal runs the scope refused instead of failing the test.
class Verweigerungen {
public:
    Verweigerungen() : vorher_(ReceivingScope_klasse::ModalImEmpfang)
    {
        Liste().clear();
        ReceivingScope_klasse::ModalImEmpfang = [](const std::string& was, const std::string& eingang) {
            Liste().push_back(eingang + ": " + was);
        };
    }
    ~Verweigerungen() { ReceivingScope_klasse::ModalImEmpfang = vorher_; }
    static std::vector<std::string>& Liste()
    {
        static std::vector<std::string> liste;
        return liste;
    }

private:
    void (*vorher_)(const std::string&, const std::string&);
};

void AlleErlauben()
{
    using Kind = DialogRequest::Kind;
    for (Kind kind : {Kind::Information, Kind::InformationTimed, Kind::Warning, Kind::Question, Kind::Choice})
        testenv::Dialogs().Allow(kind);
}
}  // namespace

TEST(ReceivingScope, EveryNoticeInsideStandsOneOfAKindCountedAndNothingWaits)
{
    SetLanguageTexts({{55010, "The new file cannot be used."}});
    AlleErlauben();
    const std::string fehlt = testenv::FreshDir("scope") + "/missing/";
    const struct {
        const char* name;
        bool klein;                   // the small build
        std::string anfang;           // how the standing notice begins
        std::function<int()> melden;  // raises it; its answer
    } cases[] = {
        {"warning", false, "Disk gone",
         [] {
             MessageDialog_class::Warning(0, "Disk gone\n\n/a", 0, "", 0, 0);
             return 0;
         }},
        {"small information", true, "Port 2",
         [] {
             MessageKleinerDialog_class::Information(0, "Port 2\n\nBaud", 0, "", 0, 0);
             return 0;
         }},
        {"timed information", true, "Not all ports",
         [] {
             MessageKleinerDialog_class::InformationTimed(0, "Not all ports", 5, 1, 0, "");
             return 0;
         }},
        {"question", false, "Delete it?",
         [] { return MessageDialog_class::Question(0, "Delete it?", 0, 1, 0, ""); }},
        {"choice", false, "Which one?",
         [] { return MessageDialog_class::Choice(3, 0, "Which one?", "", "", "", 0, 0, 0); }},
        {"core's warning", false, "The new file cannot be used.",
         [] {
             MessageService_class::ShowWarning(MessageService_class::Build::Normal, 55010, "\n\n/x");
             return 0;
         }},
        {"file error display", false, "The new file cannot be used.",
         [fehlt] {
             File_klasse datei;
             datei.NameSetzen(String_class(testenv::FreshDir("scope-source") + "/a.OC1"));
             std::ofstream(std::string(datei.DateiName())) << "exam";
             datei.Kopieren(String_class(fehlt + "a.OC1"), 0);
             return 0;
         }},
    };
    Verweigerungen verweigert;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Dialogs().ClearShown();
        {
            ReceivingScope_klasse empfang("test poll");
            for (int mal = 0; mal < 2; ++mal) {
                const int antwort = c.melden();
                EXPECT_TRUE(antwort == 0 || antwort == kDialogCancel) << antwort;  // as if closed
                EXPECT_EQ(ModalMessageFlag(), 0);
            }
        }
        EXPECT_TRUE(verweigert.Liste().empty());
        const int anzahl = c.klein ? MessageKleinerDialog_class::StandingNoticeCount(c.anfang)
                                   : MessageDialog_class::StandingNoticeCount(c.anfang);
        EXPECT_EQ(anzahl, 2);
        EXPECT_EQ(
            c.klein ? MessageKleinerDialog_class::StandingNotices() : MessageDialog_class::StandingNotices(),
            1);
        MessageDialog_class::CloseStanding();
        MessageKleinerDialog_class::CloseStanding();
    }

    // The serious-error report: told on the error output and standing, never waited for.
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().ClearShown();
    {
        ReceivingScope_klasse empfang("test poll");
        Velmorin_klasse::FehlerMelden(-2, "Kopieren", "File", 1139);
        EXPECT_EQ(ModalMessageFlag(), 0);
    }
    EXPECT_TRUE(verweigert.Liste().empty());
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::SeriousError);
}

TEST(ReceivingScope, AModalRunInsideIsRefusedAndToldOutsideAndForTheUsersOwnDialogItRuns)
{
    Verweigerungen verweigert;
    auto lauf = [] {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        return ModalLaufen(dialog);
    };
    {
        ReceivingScope_klasse empfang("import pass");
        EXPECT_EQ(lauf(), QDialog::Rejected);
        ASSERT_EQ(verweigert.Liste().size(), 1u);
        EXPECT_EQ(verweigert.Liste()[0], "import pass: QDialog");
        // A dialog a script answers is the test build's modal run: refused as well.
        DialogRequest frage;
        frage.kind = DialogRequest::Kind::Question;
        frage.text = "Go on?";
        EXPECT_EQ(testenv::Dialogs().Take(frage, 2, true), 2);
        EXPECT_EQ(verweigert.Liste().size(), 2u);
        // The dialog the options ask the user for runs.
        ReceivingScope_klasse::Benutzerdialog benutzer;
        EXPECT_EQ(lauf(), QDialog::Accepted);
    }
    EXPECT_EQ(lauf(), QDialog::Accepted);
    EXPECT_EQ(verweigert.Liste().size(), 2u);
    EXPECT_FALSE(ReceivingScope_klasse::Aktiv());
}

// More kinds of notices than stand at once: none is dropped. Beyond the room the further kinds
// are told together in one notice, each with its count, a kind told again is counted there; once
// that notice is closed, a further kind makes a new one.
TEST(ReceivingScope, NoticesBeyondTheRoomAreToldTogetherNeverDropped)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const auto melden = [](int art) {
        MessageDialog_class::WarningStanding(0, "Trouble " + std::to_string(art) + "\n\nsomething failed");
    };
    {
        ReceivingScope_klasse empfang("test poll");
        for (int art = 1; art <= 12; ++art)
            melden(art);
        melden(1);  // standing on its own: counted there
        melden(9);  // told together: counted there
        melden(9);
    }
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 8);
    for (int art = 1; art <= 7; ++art)
        EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Trouble " + std::to_string(art)),
                  art == 1 ? 2 : 1)
            << art;
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Further notices:"), 7);  // 5 kinds, told 7 times
    const std::vector<DialogRequest>& gezeigt = testenv::Dialogs().Shown();
    ASSERT_FALSE(gezeigt.empty());
    const std::string sammel = gezeigt.back().text;
    for (int art = 8; art <= 12; ++art)
        EXPECT_NE(sammel.find("Trouble " + std::to_string(art)), std::string::npos) << sammel;
    EXPECT_NE(sammel.find("something failed  (3 times)"), std::string::npos) << sammel;
    MessageDialog_class::CloseStanding();
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
}
