#pragma once
// A receiver control: one interface of a receiver plug-in.
//
// The control owns the device object and, for a COM port (1 to 4), a worker thread that waits
// for characters on the line and lets the device receive transmissions. The worker is created
// waiting: it starts working when the host's Reset has opened the line (SchnittstelleOeffnen),
// and a control whose line never opened lets it start only to end it. Destroying the control
// stops the worker: the line is closed, which wakes a waiting or reading worker at once, and the
// worker is joined before anything it uses is freed.
//
// Each build derives its control (OctoControl_class, HfaControl_class ...) with its device
// object and line defaults, and passes the device's poll and start-up clean-up through.
//
// Threads: construction, destruction and the line opening run on the host's GUI thread; the
// worker runs the device's reception. The running flag and the worker's state are shared under
// the module lock. A worker shows nothing itself (notices go to the GUI thread, never waited for).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class SerielleSchnittstelle_klasse;

class ReceiverControl_class : public VelmorinLink_klasse {
public:
    // The line defaults of a build (the date format follows the program's date format).
    struct LeitungsVorgaben {
        int16_t baud = 9600;
        int parity = 'E';
        int16_t datenBits = 8;
        int16_t stopBits = 1;
        int handshake = 'N';
        int16_t timeoutMs = 1000;
    };

    // Takes the device object. Reloads the module's options and sets the module's receive
    // folder: the exchange folder of the options, or the default exchange folder when that one
    // cannot be written to; the folder is created when missing.
    ReceiverControl_class(std::unique_ptr<SerielleSchnittstelle_klasse> geraet,
                          const LeitungsVorgaben& vorgaben);
    // Stops the worker (UebertragungAbwarten), then frees the device.
    ~ReceiverControl_class() override;
    ReceiverControl_class(const ReceiverControl_class&) = delete;
    ReceiverControl_class& operator=(const ReceiverControl_class&) = delete;

    // 1 to 4 for COM1 to COM4; any other value serves a file interface (no line, no worker).
    int16_t& Port() { return port_; }
    // For a COM port: ThreadStarten. Otherwise nothing (0).
    int Starten();
    // Creates the worker, waiting; running and stop request 0, the device's reception active.
    // Non-zero when the thread was created.
    int ThreadStarten();
    // The body of Reset: 1 at once for a file interface; 0 without a worker (never created, or
    // ended). Otherwise the line settings (build defaults, then the receiver settings file),
    // the port is opened and, when open, the worker starts. The settings report is shown when
    // the opening failed or `berichtZeigen` is set. 1 when the line is ready, else 0.
    int SchnittstelleOeffnen(int berichtZeigen);
    // Stops the worker: its reception ends, the line is closed (waking the worker at once), a
    // worker still waiting to start starts and ends, and the thread is joined. Nothing happens
    // without a worker.
    void UebertragungAbwarten();

    // "EVEN", "NONE", "ODD" for 'E', 'N', 'O'; "NOT DEFINED" for any other code.
    static String_class ParitaetName(int paritaet);

    // The device's poll (1 to keep polling) and its start-up clean-up of interrupted files.
    virtual int Abfragen() = 0;
    virtual void DateienUmbenennen() = 0;

    SerielleSchnittstelle_klasse& Geraet() { return *geraet_; }
    // 1 while the worker is inside its loop.
    int Laeuft() const;
    // 1 while a worker exists that has not ended.
    int WorkerVorhanden() const;

private:
    static void ThreadFunktion(ReceiverControl_class* control);
    // Lets the waiting worker start.
    void Freigeben();

    int16_t port_ = 0;
    std::atomic<int> laeuft_{0};
    std::atomic<int> stopAnforderung_{0};
    std::thread worker_;
    int workerBeendet_ = 0;  // under the module lock
    std::mutex startSperre_;
    std::condition_variable startSignal_;
    bool freigegeben_ = false;
    LeitungsVorgaben vorgaben_;
    std::unique_ptr<SerielleSchnittstelle_klasse> geraet_;
};

// The receive folder the options give: their exchange folder, or the default exchange folder
// when that one cannot be written to.
String_class EmpfangsVerzeichnisDerOptionen();
// At every poll: a receive folder chosen while the options' folder could not be used (a share
// away when the ports were bound) gives way to it once this program has bound there (this
// process's stamp stands there: its host decided under that folder's binding lock), and the other
// way round, so that the receiving follows the folder the program imports from without a
// restart. This process's stamp in the folder left goes.
void EmpfangsVerzeichnisNachfuehren();
