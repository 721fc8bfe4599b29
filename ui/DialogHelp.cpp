/*
 * Keeps the process's one registered help pointer without owning it; replacing it deletes nothing.
 */
#include "ui/DialogHelp.h"

namespace {
DialogHelp_class* g_help = nullptr;
}

DialogHelp_class::~DialogHelp_class()
{
    // Destroying a connection already replaced must not unregister its successor.
    if (g_help == this)
        g_help = nullptr;
}

DialogHelp_class* DialogHelp_class::Instance()
{
    return g_help;
}

DialogHelp_class* DialogHelp_class::SetInstance(DialogHelp_class* help)
{
    DialogHelp_class* previous = g_help;
    g_help = help;
    return previous;
}
