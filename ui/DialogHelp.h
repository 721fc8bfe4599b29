#pragma once
// How the toolkit's dialogs reach the help system. The application registers its help
// connection here while a help system exists. Without one the dialogs show no help: a message
// dialog's Help button then only shows the dialog again, the serious-error dialog's Help button
// does nothing.
#include "core/StringClass.h"

class QWidget;

class DialogHelp_class {
public:
    // The window property that carries a dialog's context help id (an int).
    static constexpr const char* kContextHelpProperty = "contextHelpId";

    virtual ~DialogHelp_class();

    // Shows the help topic of a message dialog: the topic name and the help id, with `force` 1
    // (the help system's HilfeAnzeigen).
    virtual void HilfeAnzeigen(const String_class& name, int number, int force) = 0;
    // Shows help for a window (the application's HilfeAufrufen): kind and context id; a context
    // id of 0 stands for the window's context help id (kContextHelpProperty).
    virtual void HilfeAufrufen(QWidget* window, int kind, int contextId) = 0;

    // The registered connection of the process, or null.
    static DialogHelp_class* Instance();
    // Registers `help` (null unregisters); returns the one registered before.
    static DialogHelp_class* SetInstance(DialogHelp_class* help);
};
