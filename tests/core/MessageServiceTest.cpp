/*
 * Checks how core behaves with no user interface behind it and what it passes on when a service is
 * installed. The fixture clears the message, notice and text services and the desktop, and puts
 * the toolkit's services back afterwards because these slots are shared by the whole process. A
 * recording service then takes the place of the message service, so the arguments that core has
 * prepared can be compared. Both tests also make sure that no dialog reached the test environment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MessageService.h"
#include "core/NoticeService.h"
#include "core/StringClass.h"
#include "core/System.h"
#include "core/TextSource.h"
#include "core/Velmorin.h"
#include "platform/Beep.h"
#include "platform/Desktop.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/ToolkitServices.h"

namespace {
// The lower layers on their own: the toolkit's services taken away for one test, put back after.
class WithoutToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Text 609 is defined here on purpose: the empty result of LoadText(609) then comes from
        // the missing text source and not from a missing text.
        SetLanguageTexts({{609, "Falsche Dateien"}, {55001, "Bericht"}});
        MessageService_class::Install(nullptr);
        NoticeService_class::Install(nullptr);
        TextSource_class::Install(nullptr);
        platform::InstallDesktop(nullptr);
    }
    void TearDown() override { InstallToolkitServices(); }
};

// Records what core hands to an installed service.
class RecordingService : public MessageService_class {
public:
    void Information(Build build, int textId, const std::string& extraText) override
    {
        calls.push_back({"information", build, textId, extraText});
    }
    void Warning(Build build, int textId, const std::string& extraText) override
    {
        calls.push_back({"warning", build, textId, extraText});
    }
    int Question(Build build, int textId, const std::string& extraText) override
    {
        calls.push_back({"question", build, textId, extraText});
        // Differs from the kCancel that Ask gives without a service, so the answer shows who was
        // asked.
        return kYes;
    }
    void ReportSeriousError(const SeriousError& report) override
    {
        // A serious error brings neither build nor text id, so both get filler values, and its
        // parts are joined by bars for a single comparison.
        calls.push_back(
            {"serious error", Build::Normal, 0, report.file + "|" + report.line + "|" + report.code});
    }

    struct Call {
        std::string what;
        Build build;
        int textId;
        std::string text;
    };
    std::vector<Call> calls;
};
}  // namespace

TEST_F(WithoutToolkitTest, NothingIsShownQuestionsAreClosedAndTextsAreMissing)
{
    std::vector<unsigned> beeps;
    // The hook holds a reference to the local vector, so the previous hook has to be put back
    // before the test returns.
    const platform::BeepHook previous = platform::SetBeepHook([&](unsigned type) { beeps.push_back(type); });

    MessageService_class::ShowInformation(MessageService_class::Build::Small, 609, "");
    MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0, "text");
    EXPECT_EQ(MessageService_class::Ask(MessageService_class::Build::Normal, 0, "?"),
              MessageService_class::kCancel);
    // The error code comes back unchanged even though nobody was told.
    EXPECT_EQ(Velmorin_klasse::FehlerMelden(-4, "F", ".\\Source\\X", 9), -4);
    EXPECT_EQ(Velmorin_klasse::MeldungAnzeigen(55001, "a", "", "", "", 0), 55001);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    EXPECT_EQ(String_class().LoadText(609), "");

    // A box is handed out even without a service, so its methods can be called without a null
    // check.
    const std::unique_ptr<NoticeService_class::Box> box = NoticeService_class::OpenBox();
    ASSERT_NE(box, nullptr);
    box->PositionOverMainWindow();
    box->Show("Velmorin", "Bitte warten");
    box->Repaint();
    box->Hide(0);
    EXPECT_FALSE(NoticeService_class::BeginWaitCursor());
    NoticeService_class::EndWaitCursor();

    platform::MessageBeep(platform::kBeepHand);  // the hook hears it; there is no bell to ring
    // A single entry also shows that the information, warning and question above did not beep.
    EXPECT_EQ(beeps, (std::vector<unsigned>{platform::kBeepHand}));
    const System_klasse::Groesse screen = System_klasse::Bildschirmgroesse();
    EXPECT_EQ(screen.cx, 0);
    EXPECT_EQ(screen.cy, 0);
    // The ratio is 1 even though the screen measures 0 by 0.
    EXPECT_EQ(System_klasse::PixelSeitenverhaeltnis(), 1.0f);
    platform::SetBeepHook(previous);
}

TEST_F(WithoutToolkitTest, AnInstalledServiceGetsCoresCalls)
{
    RecordingService service;
    MessageService_class::Install(&service);

    EXPECT_EQ(Velmorin_klasse::FehlerMelden(-2, "F", ".\\Source\\Seriell", 77), -2);
    EXPECT_EQ(Velmorin_klasse::MeldungAnzeigen(55005, "a", "", "b", "", 1), 0);
    EXPECT_EQ(MessageService_class::Ask(MessageService_class::Build::Small, 0, "Delete?"),
              MessageService_class::kYes);

    ASSERT_EQ(service.calls.size(), 3u);
    EXPECT_EQ(service.calls[0].what, "serious error");
    // The source path arrives without its folders: ".\\Source\\Seriell" becomes "Seriell".
    EXPECT_EQ(service.calls[0].text, "Seriell|77|-2");
    EXPECT_EQ(service.calls[1].what, "warning");
    EXPECT_EQ(service.calls[1].textId, 55005);
    // A blank line is put before each part that holds text, and the empty parts leave no gap.
    EXPECT_EQ(service.calls[1].text, "\n\na\n\nb");
    EXPECT_EQ(service.calls[2].what, "question");
    EXPECT_EQ(service.calls[2].build, MessageService_class::Build::Small);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
