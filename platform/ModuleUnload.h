#pragma once
// What a module loaded at run time (a receiver plug-in) must finish before it is unloaded.
//
// Work that the event loop still holds for later refers to the code of the module that queued
// it: tasks queued for the GUI thread (GuiThread.h) and objects whose deletion was deferred (a
// stopped timer is deleted once the event loop gets to it). A module calls
// FinishQueuedWorkNow after it has stopped its timers and threads and before its code goes
// away, so that none of that work outlives it.
namespace platform {

// On the GUI thread: drops the tasks this copy queued that have not run, then deletes the objects
// whose deferred deletion was requested at the current event loop level. Nothing happens without a Qt
// application object or on another thread.
void FinishQueuedWorkNow();

}  // namespace platform
