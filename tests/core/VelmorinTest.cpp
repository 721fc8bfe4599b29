/*
 * Checks how an error or a message call turns into a dialog request, a beep and a return code. The
 * fixture cases first allow or answer the expected dialogs in testenv::Dialogs(), then call the
 * reporting code and read the recorded requests back through Shown(). Those requests pile up until
 * ClearShown(), so table loops empty the list before each row. Ending the process is checked once
 * through a hook and once in a real child process. The final test needs no fixture: it deletes
 * derived objects through their common base.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Velmorin.h"
#include "platform/Beep.h"
#include "tests/support/TestEnv.h"
#include "ui/ErrorDialog.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"

namespace {
// The hook installed in SetUp captures this, so TearDown has to put the previous one back;
// otherwise a later beep would write into a destroyed fixture.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Of the message ids used below, only 55005 gets a text here, which is why the other rows
        // expect nothing in front of their additional texts.
        SetLanguageTexts({{532, "Warnung"}, {55005, "Datei"}});
        previousBeep_ = platform::SetBeepHook([this](unsigned type) { beeps_.push_back(type); });
    }
    void TearDown() override { platform::SetBeepHook(previousBeep_); }

    std::vector<unsigned> beeps_;
    platform::BeepHook previousBeep_;
};
}  // namespace

TEST_F(ErrorReportTest, FehlerMeldenShowsTheSourcePositionAndReturnsTheCode)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // The path is cut after its last backslash, so ".\\Source\\EinFen" is reported as "EinFen";
    // the code comes back unchanged so that a caller can return it directly.
    EXPECT_EQ(Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeTerminieren", ".\\Source\\EinFen", 322),
              -1);

    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const DialogRequest& shown = testenv::Dialogs().Shown()[0];
    EXPECT_EQ(shown.kind, DialogRequest::Kind::SeriousError);
    EXPECT_EQ(shown.file, "EinFen");
    EXPECT_EQ(shown.line, "322");
    EXPECT_EQ(shown.message, "AusgabeObjekteListeTerminieren");
    EXPECT_EQ(shown.code, "-1");
    EXPECT_EQ(shown.version, "");  // no resource manager
    EXPECT_EQ(shown.helpId, 131172);
    // The text holds file, line, message and code; the help id travels only in its own field.
    EXPECT_EQ(shown.text,
              "SERIOUS ERROR\n\nFILE:   EinFen\n\nLINE:   322\n\nMESSAGE:   AusgabeObjekteListeTerminieren"
              "\n\nCODE:   -1");
    EXPECT_EQ(beeps_, (std::vector<unsigned>{platform::kBeepHand}));
}

TEST_F(ErrorReportTest, SourceFileNameAndNumbers)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Case {
        const char* source;
        int code;
        int16_t line;
        const char* file;
        const char* codeText;
        const char* lineText;
    };
    // Only a backslash separates folders: forward slashes stay in the name, and a path ending in a
    // backslash leaves an empty one. Code 0 is reported like the others, and 32767 is the largest
    // line an int16_t can hold.
    const Case cases[] = {
        {"EinFen", -5, 7, "EinFen", "-5", "7"},  // no backslash: unchanged
        {"C:\\a\\b\\Datei.cpp", -11, -2, "Datei.cpp", "-11", "-2"},
        {"dir/with/slashes", 0, 32767, "dir/with/slashes", "0", "32767"},
        {".\\Source\\", -1, 1, "", "-1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(Velmorin_klasse::FehlerMelden(c.code, "F", c.source, c.line), c.code);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].file, c.file);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].code, c.codeText);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].line, c.lineText);
    }
}

TEST_F(ErrorReportTest, VersionComesFromTheResourceManager)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    ResourceManager_klasse manager;
    ResourceManager_klasse::SetInstance(&manager);
    Velmorin_klasse::FehlerMelden(-2, "F", "X", 1);
    // Reset before the ASSERT, because a failed ASSERT returns at once and would leave the
    // instance pointing at a destroyed local object.
    ResourceManager_klasse::SetInstance(nullptr);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].version, "3.7.0.1");
}

TEST_F(ErrorReportTest, DialogTakesTheSystemErrorOfTheFailureAndOkEmptiesTheTexts)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    ErrorDialog_class dialog;
    dialog.File = "EinFen";
    dialog.Line = "322";
    dialog.Message = "M";
    dialog.Code = "-1";
    // errno is set directly before DoModal so that no other library call can change it in between.
    errno = EACCES;
    EXPECT_EQ(dialog.DoModal(), 2);  // nobody answered: Esc
    EXPECT_EQ(dialog.LastError, EACCES);
    // The error text is the plain decimal number, not a description of the error.
    EXPECT_EQ(dialog.LastErrorText, std::to_string(EACCES));
    // Esc keeps the texts; only the OK answer further down empties them.
    EXPECT_EQ(dialog.File, "EinFen");

    testenv::Dialogs().AnswerSeriousError(1);
    errno = 0;
    EXPECT_EQ(dialog.DoModal(), 1);
    for (const String_class* text :
         {&dialog.File, &dialog.Line, &dialog.Message, &dialog.Code, &dialog.LastErrorText})
        EXPECT_EQ(*text, "");
}

TEST_F(ErrorReportTest, ExitEndsTheProcessWithStatusMinus99)
{
    int exitStatus = 0;
    // With the hook in place the process lives on and FehlerMelden returns. The lambda refers to a
    // local variable, so the previous hook goes back before the test ends.
    auto previous = ErrorDialog_class::SetExitHook([&](int status) { exitStatus = status; });
    testenv::Dialogs().AnswerSeriousError(57665);
    Velmorin_klasse::FehlerMelden(-1, "F", "X", 1);
    ErrorDialog_class::SetExitHook(previous);
    EXPECT_EQ(exitStatus, -99);
}

TEST_F(ErrorReportTest, ExitReallyEndsTheProcess)
{
    // The child is a fresh run of this program with its own temporary root, which nothing
    // removes after a hard exit: it goes first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A parent sees only the low 8 bits of an exit status: -99 & 0xFF is 256 - 99 = 157. The empty
    // pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(testenv::TempRoot());
            testenv::Dialogs().AnswerSeriousError(57665);
            Velmorin_klasse::FehlerMelden(-1, "F", "X", 1);
            std::exit(0);  // not reached
        },
        ::testing::ExitedWithCode(-99 & 0xFF), "");
}

TEST_F(ErrorReportTest, MeldungAnzeigenJoinsTheAdditionalTexts)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 33011);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55000);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55003);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55005);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55006);
    struct Case {
        int id;
        const char* t1;
        const char* t2;
        const char* t3;
        const char* t4;
        const char* extra;
    };
    // For 55005, 55006 and 33011 each non-empty text is added behind two line breaks and empty
    // ones are skipped: "A", "", "C", "" gives "\n\nA\n\nC". 55000 and 55003 take the first text
    // bare and drop the rest.
    const Case cases[] = {
        {55000, "12", "", "", "", "12"},         {55003, "A", "B", "C", "D", "A"},  // only text1, as given
        {55005, "A", "", "C", "", "\n\nA\n\nC"}, {55006, "", "", "", "", ""},
        {33011, "", "B", "", "D", "\n\nB\n\nD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(Velmorin_klasse::MeldungAnzeigen(c.id, c.t1, c.t2, c.t3, c.t4, 0), c.id);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        const DialogRequest& shown = testenv::Dialogs().Shown()[0];
        EXPECT_EQ(shown.kind, DialogRequest::Kind::Warning);
        EXPECT_EQ(shown.textId, c.id);
        // 55005 has a language text: it stands in front, followed by one blank.
        EXPECT_EQ(shown.text, std::string(c.id == 55005 ? "Datei " : "") + c.extra);
    }
    // With 1 as the last argument the result is 0 instead of the id.
    EXPECT_EQ(Velmorin_klasse::MeldungAnzeigen(55005, "", "", "", "", 1), 0);
}

TEST_F(ErrorReportTest, VelmorinErrorKeepsAtMost64CharactersOfTheFileName)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string longName(70, 'n');
    // The folder part is removed before the cut to 64. Cutting first would spend 9 characters on
    // ".\\Source\\" and leave only 55 of the name.
    const VelmorinError_klasse error(-4, 0, (".\\Source\\" + longName).c_str(), 12);
    EXPECT_EQ(error.file, longName.substr(0, 64));
    EXPECT_EQ(error.code, -4);
    EXPECT_EQ(error.line, 12);

    // Melden reports through the same kind of dialog, with the fixed message "Exception" and the
    // stored file and line.
    EXPECT_EQ(error.Melden(), -4);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].message, "Exception");
    EXPECT_EQ(testenv::Dialogs().Shown()[0].file, longName.substr(0, 64));
    EXPECT_EQ(testenv::Dialogs().Shown()[0].line, "12");

    EXPECT_EQ(VelmorinError_klasse(1, 0, "Kurz", 1).file, "Kurz");
}

TEST(BaseClassTest, EveryClassIsDeletedThroughTheRoot)
{
    // Static because a local struct cannot use automatic variables of its function; set to 0
    // separately since the value survives when the test is repeated in one process.
    static int destroyed;
    destroyed = 0;
    struct Record : Kollektion_klasse {
        ~Record() override { ++destroyed; }
    };
    struct Manager : Manager_klasse {
        ~Manager() override { ++destroyed; }
    };
    for (Velmorin_klasse* object : std::initializer_list<Velmorin_klasse*>{new Record, new Manager})
        delete object;
    EXPECT_EQ(destroyed, 2);
}
