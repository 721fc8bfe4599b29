#pragma once
// The COM port of a receiver and the base of the receivers' device objects.
//
// SerielleSchnittstelle_klasse opens one of the ports COM1 to COM4 (5 and 6 name the file
// interface, which opens nothing) with a set of line settings, reads and writes single bytes
// with bounded retries, waits for received characters on behalf of the receiver's worker
// thread, stores a received block as a file (written under a temporary name, then given its
// own), and reads the port's settings from the settings log file "Halvik.opt", the registry
// key "Software\Velmorin\Torvale Receiver" and the receiver settings file "Halvik.INI" of the
// exchange folder, writing that file when it is missing.
//
// Threads: the receiver control (GUI thread) opens, reads the settings and closes; its worker
// runs AufZeichenWarten, the reset of a line just opened, the reception (EmpfangenUndSpeichern of
// the device class) and everything that calls. Schliessen may be called from the control while the worker
// waits or reads: the wait or read ends at once and every later byte operation fails at once, so the worker
// leaves its loop without waiting out a time-out. Warnings raised on the worker are queued to the GUI thread
// and never waited for.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/File.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "platform/SerialPort.h"

// The line settings of one port; the same 32-byte record (little endian) is the record of the
// settings log file, record port - 1.
struct SchnittstellenEinstellungen {
    int32_t port = 0;          // 1-4 COM1-COM4, 5 and 6 the file interface "FILE"
    int16_t baud = 0;          // 300 ... 19200
    int32_t parity = 0;        // 'E' even, 'N' none, 'O' odd
    int16_t datenBits = 0;     // 7 or 8
    int16_t stopBits = 0;      // 1 or 2
    int32_t handshake = 0;     // 'N' none, 'H' CTS output flow, 'E' full hardware, 'S' XON/XOFF
    int16_t timeout = 0;       // ms, read and write time-out
    int32_t datumsFormat = 0;  // received-date format: 1031 day-month-year, 1033 month-day-year
    int32_t flags = 0;         // from the registry copy; not used by the port

    static constexpr int kGroesse = 32;
    // The record's bytes; `record` holds kGroesse bytes.
    static SchnittstellenEinstellungen AusRecord(const unsigned char* record);
    void InRecord(unsigned char* record) const;
};
static_assert(sizeof(SchnittstellenEinstellungen) == SchnittstellenEinstellungen::kGroesse);
static_assert(offsetof(SchnittstellenEinstellungen, baud) == 4);
static_assert(offsetof(SchnittstellenEinstellungen, parity) == 8);
static_assert(offsetof(SchnittstellenEinstellungen, datenBits) == 12);
static_assert(offsetof(SchnittstellenEinstellungen, handshake) == 16);
static_assert(offsetof(SchnittstellenEinstellungen, timeout) == 20);
static_assert(offsetof(SchnittstellenEinstellungen, datumsFormat) == 24);
static_assert(offsetof(SchnittstellenEinstellungen, flags) == 28);

// The registry copy of a port's settings: HKEY_CURRENT_USER "Software\Velmorin\Torvale
// Receiver" (created when missing), text values "Baud", "Data", "Stop", "Parity", "Handshake",
// "Timeout", "DateFormat" and "Flags", each a "/"-separated list with field port - 1 for the
// port; numbers are unsigned decimals, parity and handshake their first character. The port
// is the record's port field. 1 when every value was found (the record is then filled), else 0
// and the record unchanged; 1 without reading for ports above 4.
int RegistryComPortSettingsRead(SchnittstellenEinstellungen& einstellungen);

class SerielleSchnittstelle_klasse : public VelmorinLink_klasse {
public:
    static constexpr int kEmpfangsPufferGroesse = 8192;

    SerielleSchnittstelle_klasse();
    ~SerielleSchnittstelle_klasse() override;  // closes the port
    SerielleSchnittstelle_klasse(const SerielleSchnittstelle_klasse&) = delete;
    SerielleSchnittstelle_klasse& operator=(const SerielleSchnittstelle_klasse&) = delete;

    // --- The line ---------------------------------------------------------------------------
    // Validates and stores the settings, opens the port and applies them. 0 when open (or for
    // the file interface, ports 5 and 6, which opens nothing); otherwise the result of Meldung:
    // text 30 for a port, baud rate (600 too), data bits, stop bits or parity it cannot take,
    // text 29 when the device cannot be opened or set up. The reset of the opened line, with
    // its two waits for the next second, is left to the worker's next AufZeichenWarten, which
    // makes it before it waits for characters: the control opens on the GUI thread, and the
    // window answers meanwhile.
    int16_t Oeffnen(int port, int16_t baud, int parity, int16_t datenBits, int16_t stopBits, int handshake,
                    int16_t timeout, int datumsFormat);
    // Opens the port's device: three attempts 500 ms apart, at most 10 s. 1 open, 0 failed.
    int DateiOeffnen();
    // Waits for the next second, sends what is unsent, applies the line settings, waits for the
    // next second again; line state 0. 1 done, 0 a step failed (the port is not open).
    int Zuruecksetzen();
    // Closes the port (SchnittstelleOffen 0), ending a wait or read of the worker at once.
    // 1 closed cleanly or was not open, 0 the close failed.
    int Schliessen();
    // The same at a stop of the reception: what the line received and the worker had not read
    // yet goes into `ungelesen` (UngelesenesUebernehmen takes it once the worker has ended).
    int Schliessen(std::string& ungelesen);
    // After a stop (Schliessen(ungelesen)) and the end of the worker: the bytes the perimeter
    // sent that nobody read. A device whose perimeter sends each exam once keeps the
    // transmissions they complete; this class (a perimeter that sends again what was not
    // acknowledged) drops them.
    virtual void UngelesenesUebernehmen(const std::string& ungelesen);
    // One byte, up to three tries of the time-out + 1 ms each, each failed try followed by a
    // wait for the next whole second (the wait ends at once when the port is closed). 1 read;
    // 0 nothing came, `zeichen` is then 0.
    int ZeichenLesen(unsigned char& zeichen);
    // One byte with the same tries. 1 written, 0 failed.
    int ZeichenSchreiben(unsigned char zeichen);

    // The worker's wait: resets the line first when it was opened since the last wait
    // (Zuruecksetzen; what came since the open is kept), else drops what is waiting on the
    // line; then waits for a character and, when one
    // came on the open port while the reception is active, runs EmpfangenUndSpeichern and then
    // Zuruecksetzen. Returns EmpfangAktiv after a wait, 1 at once when the port is not open or
    // a wait is running already. Schliessen ends the wait at once.
    int AufZeichenWarten();
    // One reception, run by AufZeichenWarten when characters arrived. This class: nothing, 1.
    virtual int EmpfangenUndSpeichern();

    // --- Received files ---------------------------------------------------------------------
    // Stores `laenge` bytes of `daten` (null: of the receive buffer, at most its size) as the
    // file DateiName: written as DateiName + ".temp" and renamed when complete. An empty
    // DateiName becomes exchange folder + HHMMSSDD.MMY of now. A file of that name already
    // there is never replaced: the block gets the first free name with "_2", "_3" ... before
    // the extension (DateiName then holds it). The final name; empty for length 0 or when the
    // file could not be written or given its name (a complete block is then left under its
    // ".temp" name).
    String_class DatenSpeichern(int laenge, const void* daten);
    // Stores `bytes` as the file `name` the way DatenSpeichern does, without touching DateiName
    // (any thread may call it); the final name, or empty.
    static String_class DateiAblegen(const String_class& name, const std::string& bytes);
    // A complete transmission the perimeter has had its answer for: stored as DatenSpeichern
    // does, or, when its file cannot be written (the receive folder refuses it for a while), kept
    // in memory under the name asked for and stored by WartendeAblegen, which the polling tick
    // runs: the perimeter sends an exam once. False when kept.
    bool DatenSpeichernOderBehalten(int laenge, const void* daten);
    // Stores the transmissions kept (the first free name beside the one asked for); any thread.
    // One its folder does not take goes under its name into the first of the folders `ausweich`
    // that takes it (the folder that receives now, where the receiving moved meanwhile). The names
    // of those still kept.
    std::vector<String_class> WartendeAblegen(const std::vector<String_class>& ausweich = {});
    // The last try when the device goes, its reception over: each transmission still kept goes to
    // its folder, else to `empfangsOrdner` (the folder that receives now), else to the program's
    // own exchange folder; one none of them takes is lost and told as not stored, after the
    // language text `textId`.
    void ZumSchlussAblegen(int textId, const String_class& empfangsOrdner = String_class());
    // "." + "COM" + port for ports below 5, empty for 5 and above.
    static String_class PortEndung(int port);

    // --- Settings ---------------------------------------------------------------------------
    // Reads the keys "Com<port>_Baudrate" and "Com<port>_DateFormat" of section "[Receiver]"
    // of "Halvik.INI"; a valid value replaces `baud` / `datumsFormat` (300, 600 ... 19200;
    // "DDmmYY" 1031, "MMddYY" 1033, in any letter case), an invalid one shows a warning naming
    // it and the value kept.
    void EinstellungenLesen(int16_t port, int16_t& baud, int& datumsFormat);
    // Writes "Halvik.INI" when it is missing: "[Receiver]" and, for the ports 1 to 4 with
    // stored settings, their baud rate and date format. An existing file is never rewritten.
    // Leaves the current settings as those of port 4.
    void IniDateiSchreiben();
    // Loads the current settings of the current port from the stored copies: the log-file copy
    // for `quelle` 0, else the registry copy (each standing in for the other when only one is
    // found). 1 loaded (always for ports 5 and above), 0 none found (the current settings are
    // then cleared but for the port) or a negative port.
    int EinstellungenLaden(int quelle);
    // One stored copy; 1 valid (always for ports 5 and above), 0 none.
    int LogEinstellungenLesen(int port);
    int RegistryEinstellungenLesen(int port);

    // --- Messages and state -----------------------------------------------------------------
    // The port's error message: language text `textId` after text 28 and the port name, then
    // `zusatz`; shown as a warning when `zeigen` is set. -1, or the id itself when the language
    // bundle has no text for it (nothing is shown then).
    int16_t Meldung(int16_t textId, const String_class& zusatz, int zeigen);
    // The line state: 0 no line signal, 1 CTS or DSR on, 2 ring, 3 carrier detect or a
    // reception running, -1 line error. Refreshed from the modem lines unless it is 3.
    int LeitungsStatus();
    // Priority class of the whole process (0 high, 1 normal, 2 idle). The system here has no
    // priority classes for a process and an unprivileged process cannot take back a lowered
    // priority: nothing is changed.
    static void ProzessPrioritaetSetzen(int prioritaet);

    String_class& DateiName() { return dateiName_; }
    String_class& DateiEndung() { return dateiEndung_; }
    std::atomic<int>& SchnittstelleOffen() { return schnittstelleOffen_; }
    std::atomic<int>& EmpfangAktiv() { return empfangAktiv_; }
    SchnittstellenEinstellungen& Einstellungen() { return einstellungen_; }
    // "COM1" to "COM4", "FILE", or empty before the first Oeffnen.
    const String_class& PortName() const { return portName_; }

protected:
    // A warning message (the small dialog with `klein`): shown and waited for on the GUI
    // thread, queued to it from any other thread.
    static void WarnungZeigen(const String_class& text, int klein);
    // Waits until the wall clock's second has advanced; false when the port was closed meanwhile.
    bool NaechsteSekundeAbwarten();
    // Sleeps `ms`; false when the port was closed meanwhile.
    bool Pause(int ms);
    unsigned char* EmpfangsPuffer() { return empfangsPuffer_.get(); }

private:
    SchnittstellenEinstellungen einstellungen_;
    SchnittstellenEinstellungen logEinstellungen_;
    SchnittstellenEinstellungen registryEinstellungen_;
    File_klasse logDatei_;  // "Halvik.opt": one 32-byte record per port
    String_class iniDateiName_;
    String_class portName_;
    String_class dateiName_;
    String_class dateiEndung_;
    std::atomic<int> schnittstelleOffen_{0};
    std::atomic<int> leitungsStatus_{0};
    std::atomic<int> empfangAktiv_{0};
    std::atomic<int> beschaeftigt_{0};
    // Set by Oeffnen: the opened line's reset is the worker's to make before its next wait.
    std::atomic<bool> ruecksetzenOffen_{false};
    std::unique_ptr<unsigned char[]> empfangsPuffer_;
    int16_t leseTimeout_ = 0;
    int16_t schreibTimeout_ = 0;
    String_class modusKurz_;  // the settings as "COM1:96,E,7,1", for the messages
    platform::SerialLineSettings leitung_;
    platform::SerialPort port_;
    // Transmissions whose device file could not be written yet: name and bytes.
    std::mutex wartendeSperre_;
    std::vector<std::pair<String_class, std::string>> wartende_;
};
