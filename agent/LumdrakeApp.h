#pragma once
// The agent program Lumdrake: it receives perimeter data in the background while the main
// program is closed. It binds the configured ports to their receiver plug-ins itself (with the
// main program's receiver manager and loader), and shows a small status window that comes to
// the front while received exams wait for the main program. It takes no command line and shares
// only the options, the exchange folder and the polling stamp with the main program.
//
// One agent runs per user and installation: the first holds the local message socket named
// after the agent's title and the installation; a second start asks the first to come to the
// front and ends (exit code 0).
#include <QObject>
#include <QWidget>
#include <memory>
#include <string>

#include "core/StringClass.h"
#include "ui/Application.h"

class HilfeSystem_klasse;
class LumdrakeDialog_klasse;
class MemoryManager_klasse;
class Optionen_klasse;
class ReceiverManager_klasse;
class ResourceManager_klasse;

namespace platform {
class WindowMessageServer;
}

class LumdrakeApp_class : public Application_class {
public:
    static constexpr int kEndeText = 32862;
    static constexpr int kNichtsEmpfangenText = 32866;
    static constexpr const char* kSpeicherName = "TORVALE!RECEIVERAPP";

    LumdrakeApp_class();
    ~LumdrakeApp_class() override;

    // Runs the agent: single instance, objects, receivers, the status window until the user
    // ends it. Returns false in every case (the process ends afterwards).
    bool InitInstance();
    // Deletes what InitInstance made (receivers first: plug-ins unloaded, stamp deleted, ports
    // reset); the process's exit code, 0.
    int ExitInstance();

    // The name of the single-instance socket: the title and the installation (the program
    // folder and the system root).
    static std::string InstanzName(const String_class& titel);

    // The end of the session (SIGTERM, SIGHUP): a question or warning on the screen ends as
    // closed, the status window ends without asking, and InitInstance returns without its
    // closing notice (ExitInstance then frees the ports and deletes the stamp).
    void SitzungBeenden();

    // Set while the status window runs (for the raise request of a second start).
    LumdrakeDialog_klasse* Dialog() const { return dialog_; }

private:
    class Empfang;

    std::unique_ptr<ResourceManager_klasse> resources_;
    std::unique_ptr<MemoryManager_klasse> memory_;
    std::unique_ptr<Optionen_klasse> options_;
    std::unique_ptr<HilfeSystem_klasse> help_;
    std::unique_ptr<ReceiverManager_klasse> receivers_;
    std::unique_ptr<QObject> empfang_;
    std::unique_ptr<platform::WindowMessageServer> instanz_;
    LumdrakeDialog_klasse* dialog_ = nullptr;
    bool sitzungEnde_ = false;
};
