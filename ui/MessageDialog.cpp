#include "ui/MessageDialog.h"

#include <cstdio>
#include <vector>

#include "core/StringClass.h"
#include "platform/Beep.h"
#include "ui/DialogScript.h"
#include "ui/ResourceManager.h"

namespace {
// Language text ids of the titles and button captions.
constexpr int kTextOk = 501;
constexpr int kTextButton2 = 502;
constexpr int kTextButton3 = 503;
constexpr int kTextYes = 506;
constexpr int kTextNo = 507;
constexpr int kTextHelp = 512;
constexpr int kTitleQuestion = 531;
constexpr int kTitleWarning = 532;
constexpr int kTitleInformation = 533;

// Modal results the statics look at.
constexpr int kButton1 = 11;
constexpr int kButton2 = 12;
constexpr int kButton3 = 13;
constexpr int kHelpCommand = 57670;  // the platform's help command

int g_modalDepth = 0;

String_class Text(int id)
{
    String_class text;
    if (id != 0)
        text.LoadText(id);
    return text;
}

// One static's dialog as it is set up before it runs.
struct Setup {
    DialogRequest::Kind kind = DialogRequest::Kind::Information;
    int textId = 0;
    String_class caption;
    String_class text;
    std::vector<std::string> buttons;
    int helpId = 0;
};

// Caption: the upper-cased title, then "  - " and the module's title with its version.
String_class Caption(int titleId)
{
    String_class caption = Text(titleId);
    caption.ToUpper(0);
    const ResourceManager_klasse* manager = ResourceManager_klasse::Instance();
    return caption + "  - " + (manager ? manager->ModulTitelErmitteln(1) : String_class("Velmorin"));
}

// Message: the language text and a blank when it has any, then the extra text.
String_class MessageText(int textId, const std::string& extraText)
{
    String_class text = Text(textId);
    if (!text.empty())
        text += " ";
    text += extraText;
    return text;
}

Setup Prepare(DialogRequest::Kind kind, int titleId, int textId, const std::string& extraText, int helpId,
              std::vector<int> buttonTextIds)
{
    Setup setup;
    setup.kind = kind;
    setup.textId = textId;
    setup.caption = Caption(titleId);
    for (const int id : buttonTextIds)
        setup.buttons.push_back(Text(id));
    setup.text = MessageText(textId, extraText);
    setup.helpId = helpId;
    return setup;
}

// One modal run. `closeResult` is the result of Esc or closing the window, which is also what
// the run ends with when nobody answers.
int Run(const Setup& setup, int closeResult, bool needsAnswer)
{
    int result = closeResult;
    ModalMessageEnter();
    if (DialogScript* script = DialogScript::Installed()) {
        DialogRequest request;
        request.kind = setup.kind;
        request.textId = setup.textId;
        request.caption = setup.caption;
        request.text = setup.text;
        request.buttons = setup.buttons;
        request.helpId = setup.helpId;
        result = script->Take(request, closeResult, needsAnswer);
    } else {
        std::fprintf(stderr, "%s\n%s\n", setup.caption.c_str(), setup.text.c_str());
    }
    ModalMessageLeave();
    return result;
}

// Shows help for the topic; false when there is no help system to show it.
bool ShowHelp(const std::string& /*topic*/, int /*helpId*/)
{
    return false;
}

// Runs until a result other than Help (button 12 of a dialog with help); help is shown in
// between as long as there is a help system.
void RunWithHelp(const Setup& setup, const std::string& helpTopic)
{
    int result = Run(setup, kDialogCancel, false);
    while (result == kButton2 && setup.helpId != 0 && ShowHelp(helpTopic, setup.helpId))
        result = Run(setup, kDialogCancel, false);
}

void Notice(DialogRequest::Kind kind, int titleId, unsigned beep, int textId, const std::string& extraText,
            int helpId, const std::string& helpTopic)
{
    std::vector<int> buttons{kTextOk};
    if (helpId != 0)
        buttons.push_back(kTextHelp);
    const Setup setup = Prepare(kind, titleId, textId, extraText, helpId, buttons);
    platform::MessageBeep(beep);
    RunWithHelp(setup, helpTopic);
}
}  // namespace

int ModalMessageFlag()
{
    return g_modalDepth > 0 ? 1 : 0;
}

void ModalMessageEnter()
{
    ++g_modalDepth;
}

void ModalMessageLeave()
{
    if (g_modalDepth > 0)
        --g_modalDepth;
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::InformationTimed(int textId, const std::string& extraText,
                                                         int seconds, int buttonCount, int helpId,
                                                         const std::string& helpTopic)
{
    int count = buttonCount > 1 ? 1 : buttonCount < 0 ? 0 : buttonCount;
    if (helpId != 0)
        count = 2;
    std::vector<int> buttons;
    if (count >= 1)
        buttons.push_back(kTextOk);
    if (count == 2)
        buttons.push_back(kTextHelp);
    const Setup setup =
        Prepare(DialogRequest::Kind::InformationTimed, kTitleInformation, textId, extraText, helpId, buttons);
    (void)seconds;  // the time-out ends the run with the close result
    platform::MessageBeep(platform::kBeepAsterisk);
    if (count == 0)
        Run(setup, kDialogCancel, false);
    else
        RunWithHelp(setup, helpTopic);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Information(int textId, const std::string& extraText, int helpId,
                                                    const std::string& helpTopic, int /*escBlocked*/,
                                                    int /*enterBlocked*/)
{
    Notice(DialogRequest::Kind::Information, kTitleInformation, platform::kBeepAsterisk, textId, extraText,
           helpId, helpTopic);
}

template <int ModalTemplate>
void MessageDialogBuild<ModalTemplate>::Warning(int textId, const std::string& extraText, int helpId,
                                                const std::string& helpTopic, int /*escBlocked*/,
                                                int /*enterBlocked*/)
{
    Notice(DialogRequest::Kind::Warning, kTitleWarning, platform::kBeepExclamation, textId, extraText, helpId,
           helpTopic);
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::Question(int textId, const std::string& extraText, int defaultNo,
                                                int withCancel, int helpId, const std::string& helpTopic)
{
    // Help is offered only to plain questions.
    if (defaultNo || withCancel)
        helpId = 0;
    const bool withHelp = helpId != 0;
    const int count = withCancel || withHelp ? 3 : 2;
    std::vector<int> buttons{kTextYes, kTextNo};
    if (withCancel)
        buttons = {kTextYes, kTextButton2, kTextNo};
    else if (withHelp)
        buttons = {kTextYes, kTextHelp, kTextNo};
    const Setup setup =
        Prepare(DialogRequest::Kind::Question, kTitleQuestion, textId, extraText, helpId, buttons);
    platform::MessageBeep(platform::kBeepExclamation);

    int result = kHelpCommand;
    while (result == kHelpCommand) {
        result = Run(setup, kDialogCancel, true);
        if (result == kDialogOk || result == kButton1)
            result = kDialogYes;
        else if (count == 2 && result == kButton2)
            result = kDialogNo;
        else if (count == 3 && result == kButton3)
            result = kDialogNo;
        else if (count == 3 && result == kButton2)
            result = withCancel ? kDialogCancel : kHelpCommand;
        if (result == kHelpCommand)
            ShowHelp(helpTopic, helpId);
    }
    return result;
}

template <int ModalTemplate>
int MessageDialogBuild<ModalTemplate>::Choice(int buttonCount, int textId, const std::string& extraText,
                                              const std::string& text1, const std::string& text2,
                                              const std::string& text3, int /*escBlocked*/,
                                              int /*enterBlocked*/, int /*f1Result*/)
{
    if (buttonCount < 1 || buttonCount > 3)
        return 0;
    Setup setup = Prepare(DialogRequest::Kind::Choice, kTitleQuestion, textId, extraText, 0, {});
    const std::string* texts[3] = {&text1, &text2, &text3};
    const int defaults[3] = {kTextOk, kTextButton2, kTextButton3};
    for (int i = 0; i < buttonCount; ++i)
        setup.buttons.push_back(texts[i]->empty() ? Text(defaults[i]) : String_class(*texts[i]));
    platform::MessageBeep(platform::kBeepExclamation);
    const int result = Run(setup, kDialogCancel, true);
    return result == kDialogOk ? kButton1 : result;
}

template class MessageDialogBuild<102>;
template class MessageDialogBuild<215>;
