#pragma once
// The holder of the program's busy lock: while the main program works, its start-up window
// holds the mouse capture and the keyboard focus. The message dialogs hand it back and forth
// around their modal loop: they release the capture before the loop and take it back after.
//
// The start-up window registers itself here while it exists; with none registered (plug-ins,
// the agent, tests) the dialogs have nothing to hand over.
class CaptureHolder_class {
public:
    virtual ~CaptureHolder_class();

    // 1 while the holder has the capture.
    virtual int IstAktiv() const = 0;
    // Gives the focus back to the window that had it and releases the capture.
    virtual void Release() = 0;
    // Remembers the focus window and takes the capture (nothing when already capturing).
    virtual void Capture() = 0;

    // The registered holder of the process, or null.
    static CaptureHolder_class* Instance();
    // Registers `holder` (null unregisters); returns the one registered before.
    static CaptureHolder_class* SetInstance(CaptureHolder_class* holder);
};
