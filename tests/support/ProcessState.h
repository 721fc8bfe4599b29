#pragma once
// What every test leaves as it found it, so that the tests of a program pass together in one
// process, repeated and in any order, as they pass one by one: the test main notes the state
// before each test and puts it back after it (once the test's objects are gone).
//
// Noted by the test main itself: the files under the temporary root's root, home, config and
// runtime folders (the options record, the registry store, the exchange folder's files: their
// state when the test program started), the environment, the working folder and the file mode
// mask. A layer's process-wide state of its own (a global of the program, a static switch) is
// kept by a file tests/support/state/<layer>.cpp, which every test program that links the layer
// builds in (tests/CMakeLists.txt): each piece registers itself there with KeepAcrossTests.
#include <functional>
#include <string>

namespace testenv {

// Puts one piece of state back as it was noted.
using StateRestore = std::function<void()>;

// Registers a piece of state: `note` runs before every test and returns what puts the piece
// back after it. Pieces are put back in the reverse order of their registration. Returns true,
// so that a file can register at its start: `const bool kept = KeepAcrossTests(...);`.
bool KeepAcrossTests(std::function<StateRestore()> note);

// Called by the test main: the state at the start of the test program, before the first test.
void NoteStartingFiles(const std::string& tempRoot);
// Before a test: notes every piece. After it: puts every piece back, the files last.
void NoteProcessState();
void RestoreProcessState();

}  // namespace testenv
