// The shell layer's process-wide values, back to what they were after every test: the program's
// state the main window reads (viewing mode, link mode, standard database), the scripted input
// of the options sheet.
#include "shell/OptionsSheet.h"
#include "shell/ProgramWindow.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kProgramState = testenv::KeepAcrossTests([] {
    return [state = Zustand(), script = OptionenDialog_class::SkriptEingaben] {
        Zustand() = state;
        OptionenDialog_class::SkriptEingaben = script;
    };
});
}  // namespace
