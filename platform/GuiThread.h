#pragma once
// The GUI thread: the thread of the Qt application object. Windows, dialogs and notices live
// there only; another thread hands work to it and goes on without waiting for it.
#include <functional>

namespace platform {

// True on the thread of the application object; false on any other thread and when the
// process has no application object.
bool IsGuiThread();

// Queues `task` to run on the GUI thread between its other events and returns at once (never
// waits for the task). On the GUI thread itself the task is queued too, not run in place.
// False when there is no application object: the task is then dropped.
bool PostToGuiThread(std::function<void()> task);

// Drops the tasks this copy of the code queued that have not run yet (a plug-in's exit: nothing it
// queued runs after it). GUI thread.
void DropQueuedForGuiThread();

}  // namespace platform
