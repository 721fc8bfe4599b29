#pragma once
// The toolkit's side of the services the layers below ask for: core's message service
// (core/MessageService.h) through the message dialogs and the serious-error dialog, core's
// notices (core/NoticeService.h) through the notice box and the wait cursor, core's
// language texts (core/TextSource.h) from the bundle in use, and the platform's desktop
// (platform/Desktop.h) from the Qt GUI application.
//
// Every module installs them for itself when it starts, before anything may show a message or
// load a text: the program's application object, a receiver plug-in at its start, and the test
// main. Installing again changes nothing.

// Installs the services of this module's toolkit.
void InstallToolkitServices();
