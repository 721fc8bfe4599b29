// One instance per user and installation: a second start hands its command line (and the file it
// names) to the running instance and ends; the program's own restart starts a new instance that
// takes over when this one has closed.
#include <QDir>
#include <QWidget>
#include <filesystem>

#include "app/CommandSwitches.h"
#include "app/TorvaleApplication.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/LocalMessages.h"
#include "platform/QtPath.h"
#include "platform/Root.h"
#include "platform/StartProgram.h"
#include "ui/MessageCapture.h"

int TorvaleApplikation_klasse::EinzelInstanzPruefen()
{
    NeustartKennung = IstNotify(Kommandozeile);
    if (StartupWindow)
        return 0;
    // Made with the temporary title: it is not reachable under the shell's title yet.
    auto* window = new MessageCapture_class(String_class(MessageCapture_class::kTemporaryTitle));
    StartupWindow = window;
    const bool running = platform::WindowExists(MessageCapture_class::kShellTitle);
    if (!running || IstMulti(Kommandozeile) || NeustartKennung) {
        // Reachable under the title as soon as no other window of it answers (a restarted
        // instance takes it over once the closing one has let it go).
        window->setWindowTitle(QString::fromLatin1(MessageCapture_class::kShellTitle));
        return 0;
    }
    delete window;  // clears StartupWindow
    return 1;
}

void TorvaleApplikation_klasse::KommandozeileUebergeben()
{
    const std::string shell = MessageCapture_class::kShellTitle;
    // The running instance comes forward, then takes the command line, then the file it names.
    platform::SendWindowMessage(shell, {kInternalName, kActivateEvent, 1, std::string()});
    platform::SendWindowMessage(shell, {kCommandlineName, -1, 0, Kommandozeile});
    const String_class file = DateiWort(Kommandozeile);
    if (!file.empty()) {
        // Named from this process's folder, whichever folder the running instance works in.
        const QString absolute = QDir::current().absoluteFilePath(platform::QtPath(file));
        platform::SendWindowMessage(shell,
                                    {kInternalName, kFileOpenCommand, 0, platform::PathFromQt(absolute)});
    }
}

int TorvaleApplikation_klasse::Neustart()
{
    const std::string program = platform::ProgramPath();
    const std::string folder = platform::CurrentFolder();
    if (!AlleDokumenteSchliessen())
        return 0;
    // The process's own command line, not one handed over since.
    const std::vector<std::string> arguments =
        NeustartArgumente(String_class(platform::ProcessCommandLine()));
    const bool started = NeustartStarter ? NeustartStarter(program, arguments, folder)
                                         : platform::StartProgram(program, arguments, folder);
    if (started && MainWindow()) {
        if (StartupWindow)
            StartupWindow->Deactivate();  // the closing instance takes no more hand-overs
        QMetaObject::invokeMethod(
            MainWindow(),
            [window = QPointer<QWidget>(MainWindow())] {
                if (window)
                    window->close();
            },
            Qt::QueuedConnection);
    }
    return started ? 1 : 0;
}
