#pragma once
// The program's own message dialogs: information, timed information, warning, question and
// choice. Two builds of one source: MessageDialog_class and MessageKleinerDialog_class.
//
// Every static builds its caption and message text, beeps, and runs the dialog. While a
// DialogScript is installed (tests) the run takes its result from the script instead of a
// modal loop.
#include <string>

// Results of the statics.
enum : int {
    kDialogOk = 1,
    kDialogCancel = 2,
    kDialogYes = 6,
    kDialogNo = 7,
};

// Program-wide modal-message flag: reads as set while any message dialog or the serious-error
// dialog runs its modal loop (a depth count, so nested dialogs do not clear it early).
int ModalMessageFlag();
void ModalMessageEnter();
void ModalMessageLeave();

template <int ModalTemplate>
class MessageDialogBuild {
public:
    static void InformationTimed(int textId, const std::string& extraText, int seconds, int buttonCount,
                                 int helpId, const std::string& helpTopic);
    static void Information(int textId, const std::string& extraText, int helpId, const std::string& helpTopic,
                            int escBlocked, int enterBlocked);
    static void Warning(int textId, const std::string& extraText, int helpId, const std::string& helpTopic,
                        int escBlocked, int enterBlocked);
    // 6 yes, 7 no, 2 cancel.
    static int Question(int textId, const std::string& extraText, int defaultNo, int withCancel, int helpId,
                        const std::string& helpTopic);
    // 11, 12 or 13 for the buttons, 2 for Esc or closing, the F1 result for F1, 0 for a bad count.
    static int Choice(int buttonCount, int textId, const std::string& extraText, const std::string& text1,
                      const std::string& text2, const std::string& text3, int escBlocked, int enterBlocked,
                      int f1Result);
};

// Dialog template 102 and 215 builds.
using MessageDialog_class = MessageDialogBuild<102>;
using MessageKleinerDialog_class = MessageDialogBuild<215>;
