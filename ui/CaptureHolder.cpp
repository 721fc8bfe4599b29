/*
 * Keeps one process-wide pointer to the registered holder, which it does not own; a holder
 * destroyed while registered clears it.
 */
#include "ui/CaptureHolder.h"

namespace {
CaptureHolder_class* g_holder = nullptr;
}

CaptureHolder_class::~CaptureHolder_class()
{
    if (g_holder == this)
        g_holder = nullptr;
}

CaptureHolder_class* CaptureHolder_class::Instance()
{
    return g_holder;
}

CaptureHolder_class* CaptureHolder_class::SetInstance(CaptureHolder_class* holder)
{
    CaptureHolder_class* previous = g_holder;
    g_holder = holder;
    return previous;
}
