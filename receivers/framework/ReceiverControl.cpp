#include "receivers/framework/ReceiverControl.h"

#include <QtGlobal>
#include <chrono>

#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "formats/SerialPort.h"
#include "receivers/framework/ModuleState.h"
#include "ui/MessageDialog.h"

namespace {
// How often a worker whose line is closed (while it is being opened again) looks again.
constexpr auto kGeschlossenPause = std::chrono::milliseconds(200);

bool IstComPort(int16_t port)
{
    return port >= 1 && port <= 4;
}
}  // namespace

String_class EmpfangsVerzeichnisDerOptionen()
{
    String_class verzeichnis;
    if (Optionen_klasse* optionen = ModulOptionen()) {
        optionen->Laden(1);
        verzeichnis = optionen->AustauschVerzeichnis();
    } else {
        Optionen_klasse eigene;
        eigene.Laden(1);
        verzeichnis = eigene.AustauschVerzeichnis();
    }
    // AustauschVerzeichnis gives the options' folder only where its write test passed, else the
    // program's own folder. Only that one is made when missing: the options' folder made here,
    // after a share went away in between, would stand on the bare mount point, hidden with what is
    // received there once the share is back.
    if (verzeichnis == System_klasse::ExchangeVerzeichnis())
        System_klasse::VerzeichnisAnlegen(verzeichnis);
    return verzeichnis;
}

void EmpfangsVerzeichnisNachfuehren()
{
    const String_class bisher = EmpfangsVerzeichnis();
    if (bisher.IsBlank())
        return;  // no receiver control has set one yet
    String_class verzeichnis = EmpfangsVerzeichnisDerOptionen();
    String_class vergleich = verzeichnis;
    vergleich.AddBackslash();
    String_class alt = bisher;
    alt.AddBackslash();
    if (vergleich == alt)
        return;
    // The receiving goes there only once this program has bound there (its host decides under the
    // folder's binding lock, as at a start, and writes this process's stamp there): a share that
    // came back may have another program's receiver already, and files taken up there by two
    // programs at once may be lost. Until then the poll stays where it was bound.
    if (!System_klasse::PollingStempelEigen(vergleich))
        return;
    EmpfangsVerzeichnisSetzen(verzeichnis);
    // This process receives in the folder left no more: a stamp of its own there goes.
    System_klasse::PollingStempelAufgeben(alt);
    qInfo("Receivers: receiving in %s from now on (before: %s)", vergleich.c_str(), alt.c_str());
}

ReceiverControl_class::ReceiverControl_class(std::unique_ptr<SerielleSchnittstelle_klasse> geraet,
                                             const LeitungsVorgaben& vorgaben)
    : vorgaben_(vorgaben), geraet_(std::move(geraet))
{
    EmpfangsVerzeichnisSetzen(EmpfangsVerzeichnisDerOptionen());
}

ReceiverControl_class::~ReceiverControl_class()
{
    UebertragungAbwarten();
}

int ReceiverControl_class::Starten()
{
    if (!IstComPort(port_))
        return 0;
    return ThreadStarten();
}

int ReceiverControl_class::ThreadStarten()
{
    if (worker_.joinable())
        return 0;  // one worker per control
    laeuft_ = 0;
    stopAnforderung_ = 0;
    freigegeben_ = false;
    {
        std::lock_guard<std::recursive_mutex> lock(ModulSperre());
        workerBeendet_ = 0;
    }
    geraet_->EmpfangAktiv() = 1;
    try {
        worker_ = std::thread(&ReceiverControl_class::ThreadFunktion, this);
    } catch (const std::system_error&) {
        std::lock_guard<std::recursive_mutex> lock(ModulSperre());
        workerBeendet_ = 1;
        return 0;
    }
    return 1;
}

int ReceiverControl_class::SchnittstelleOeffnen(int berichtZeigen)
{
    if (!IstComPort(port_))
        return 1;  // a file interface has no line to open
    if (!WorkerVorhanden())
        return 0;

    int16_t baud = vorgaben_.baud;
    int datumsFormat = ProgrammDatumsformat == 1033 ? 1033 : 1031;
    geraet_->IniDateiSchreiben();
    geraet_->EinstellungenLesen(port_, baud, datumsFormat);
    const bool offen =
        geraet_->Oeffnen(port_, baud, vorgaben_.parity, vorgaben_.datenBits, vorgaben_.stopBits,
                         vorgaben_.handshake, vorgaben_.timeoutMs, datumsFormat) == 0;
    if (offen)
        Freigeben();
    if (!offen || berichtZeigen) {
        const String_class bericht = "COM PORT " + String_class(static_cast<int>(port_)) +
                                     "\n\n  Baudrate=" + String_class(static_cast<int>(baud)) +
                                     "\n\n  Parity=" + ParitaetName(vorgaben_.parity) + "\n\n  Data bits=" +
                                     String_class(static_cast<int>(vorgaben_.datenBits)) +
                                     "\n\n  Stop bits=" + String_class(static_cast<int>(vorgaben_.stopBits));
        MessageKleinerDialog_class::Information(0, bericht, 0, "", 0, 0);
    }
    return offen ? 1 : 0;
}

void ReceiverControl_class::UebertragungAbwarten()
{
    if (!worker_.joinable())
        return;
    WorkerFehlerFlag() = 0;
    geraet_->EmpfangAktiv() = 0;
    {
        std::lock_guard<std::mutex> lock(startSperre_);
        stopAnforderung_ = 1;
        freigegeben_ = true;  // a worker still waiting to start starts now, sees the stop and ends
    }
    // Ends a wait or read of the worker at once; what the line received and the worker had not
    // read yet is the perimeter's, handed to the device once the worker has ended.
    std::string ungelesen;
    geraet_->Schliessen(ungelesen);
    startSignal_.notify_all();
    worker_.join();
    geraet_->UngelesenesUebernehmen(ungelesen);
    std::lock_guard<std::recursive_mutex> lock(ModulSperre());
    workerBeendet_ = 1;
    laeuft_ = 0;
}

String_class ReceiverControl_class::ParitaetName(int paritaet)
{
    switch (paritaet) {
        case 'E':
            return "EVEN";
        case 'N':
            return "NONE";
        case 'O':
            return "ODD";
        default:
            return "NOT DEFINED";
    }
}

int ReceiverControl_class::Laeuft() const
{
    return laeuft_.load();
}

int ReceiverControl_class::WorkerVorhanden() const
{
    std::lock_guard<std::recursive_mutex> lock(ModulSperre());
    return worker_.joinable() && !workerBeendet_ ? 1 : 0;
}

void ReceiverControl_class::Freigeben()
{
    {
        std::lock_guard<std::mutex> lock(startSperre_);
        freigegeben_ = true;
    }
    startSignal_.notify_all();
}

void ReceiverControl_class::ThreadFunktion(ReceiverControl_class* control)
{
    if (!control)
        return;
    // What the line's worker tells stands on the GUI thread: nobody may be at the computer.
    ReceivingScope_klasse empfang("serial line");
    try {
        {
            std::unique_lock<std::mutex> lock(control->startSperre_);
            control->startSignal_.wait(lock, [control] { return control->freigegeben_; });
        }
        control->laeuft_ = 1;
        SerielleSchnittstelle_klasse& geraet = *control->geraet_;
        while (!control->stopAnforderung_) {
            if (!geraet.SchnittstelleOffen()) {
                // No line to wait on (it is being opened again): rest until it is, or until
                // the stop, which wakes this wait at once.
                std::unique_lock<std::mutex> lock(control->startSperre_);
                control->startSignal_.wait_for(lock, kGeschlossenPause,
                                               [control] { return control->stopAnforderung_.load() != 0; });
                continue;
            }
            if (geraet.AufZeichenWarten() == 0)
                break;
        }
        std::lock_guard<std::recursive_mutex> lock(ModulSperre());
        control->workerBeendet_ = 1;
        control->laeuft_ = 0;
    } catch (...) {
        WorkerFehlerFlag() = 1;
        try {
            std::lock_guard<std::recursive_mutex> lock(ModulSperre());
            control->workerBeendet_ = 1;
            control->laeuft_ = 0;
        } catch (...) {
        }
    }
}
