#pragma once
// Holds the program's busy lock (the start-up window's capture) for the time of one database
// operation; nothing without a capture holder. GUI thread only.
#include "ui/CaptureHolder.h"

class Sperre {
public:
    Sperre()
    {
        if (CaptureHolder_class* halter = CaptureHolder_class::Instance()) {
            halter->Capture();
            halter_ = halter;
        }
    }
    ~Sperre()
    {
        if (halter_)
            halter_->Release();
    }
    Sperre(const Sperre&) = delete;
    Sperre& operator=(const Sperre&) = delete;

private:
    CaptureHolder_class* halter_ = nullptr;
};
