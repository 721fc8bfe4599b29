#pragma once
// How the layers below the windows show that a long operation is under way: the wait cursor and
// a notice box.
//
// core shows no window itself. The window layer installs a notice service when the program, a
// plug-in or a test program starts (ui/ToolkitServices.h), beside the message service
// (core/MessageService.h); the calls go through the service of their own module. Without one
// nothing appears: a box is made but never shown, and the cursor is not set.
#include <memory>

#include "core/StringClass.h"

class NoticeService_class {
public:
    // A notice box: a small window with the information icon, a caption and a line of text that
    // takes no input. It is made hidden; its owner shows it while it works and takes it down
    // afterwards.
    class Box {
    public:
        virtual ~Box();
        // Centres the box horizontally over the program's main window (the desktop while there
        // is none) at a third of its height, in the topmost layer.
        virtual void PositionOverMainWindow() = 0;
        // Shows the box with `caption` and `text` until Hide.
        virtual void Show(const String_class& caption, const String_class& text) = 0;
        // Paints the box now, for a caller that keeps the event loop waiting.
        virtual void Repaint() = 0;
        // Takes the box down once it has been visible for `minimumSeconds` whole seconds since
        // the last Show (the calling thread sleeps for the rest).
        virtual void Hide(int minimumSeconds) = 0;
    };

    virtual ~NoticeService_class();

    // A new hidden box.
    virtual std::unique_ptr<Box> MakeBox() = 0;
    // Sets the wait cursor over the program; false when there is none to set. Each set cursor
    // is taken back by RestoreCursor.
    virtual bool SetWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    // Waits `ms` milliseconds while the program's events go on (without the user's input), through
    // the one runner of the window layer.
    virtual void WaitWithEvents(int ms) = 0;

    // The service of this module (nullptr removes it); the caller keeps it alive while it is
    // installed.
    static void Install(NoticeService_class* service);
    static NoticeService_class* Installed();

    // The calls of the layers below: through the installed service, or without one a box that
    // shows nothing and no cursor (false).
    static std::unique_ptr<Box> OpenBox();
    static bool BeginWaitCursor();
    static void EndWaitCursor();
    // Waits `ms` milliseconds: through the installed service, or without one asleep (no events).
    static void Wait(int ms);
};
