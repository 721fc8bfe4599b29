/*
 * Runs a serial port that receives exam data and files what arrives in the exchange folder.
 * Oeffnen checks and applies the settings on the caller's thread and leaves the slow line reset to
 * the worker, which in AufZeichenWarten resets the line, waits for input, has it received and
 * resets again. The open and receiving flags are what the two sides share; clearing either ends
 * the wait. Blocks that cannot be filed wait in a mutex-guarded list until WartendeAblegen or
 * ZumSchlussAblegen finds them a folder. Settings come from an option file, the registry and an
 * INI file, and notices are passed to the GUI thread.
 */
#include "formats/SerialPort.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "core/Registry.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "platform/FreeName.h"
#include "platform/GuiThread.h"
#include "platform/IniFile.h"

namespace {
// Language texts of the port's messages.
constexpr int kTextSchnittstelle = 28;        // caption word before the port name
constexpr int kTextNichtGeoeffnet = 29;       // the port could not be opened or set up
constexpr int kTextFalscheEinstellung = 30;   // a setting the port cannot take
constexpr int kNichtGespeichertText = 55539;  // a received file no folder took

constexpr const char* kReceiverSchluessel = "Software\\Velmorin\\Torvale Receiver";
constexpr const char* kIniName = "Halvik.INI";
constexpr const char* kIniAbschnitt = "Receiver";

// The worker's wait for characters returns to look at the flags at least this often, also
// when no Schliessen wakes it.
constexpr int kWarteScheibeMs = 1000;

static_assert(std::string_view(kSerialPortMapKey) == "HARDWARE\\DEVICEMAP\\SERIALCOMM",
              "the serial line layer reads the same port map");

String_class Nullen(int wert, int16_t breite)
{
    return String_class().FormatZeroPadded(wert, breite, 0);
}

String_class Zahl(int wert)
{
    return String_class(wert);
}

// One field of a "/"-separated registry text value; false when the value or the field is
// missing.
bool RegistryFeld(const char* wertName, int port, String_class& feld)
{
    String_class text;
    if (RegistryValueRead(HKEY_CURRENT_USER, kReceiverSchluessel, wertName, text, nullptr, 0) != 1)
        return false;
    // Each value lists the ports side by side: for "9600/1200/2400/4800", port 2 asks for token 1.
    return text.GetToken(static_cast<int16_t>(port - 1), '/', feld) >= 0;
}

uint32_t Vorzeichenlos(const String_class& feld)
{
    // Text without leading digits gives 0 rather than an error, so a field that is present but
    // unreadable still counts as found.
    return static_cast<uint32_t>(std::strtoul(feld.c_str(), nullptr, 10));
}
}  // namespace

// --- The settings record ------------------------------------------------------------------

SchnittstellenEinstellungen SchnittstellenEinstellungen::AusRecord(const unsigned char* r)
{
    SchnittstellenEinstellungen e;
    // The offsets are the file format and must match InRecord. Bytes 6, 7, 22 and 23 belong to no
    // field; they keep the 32-bit values on multiples of four.
    e.port = platform::LiesI32(r, 0);
    e.baud = platform::LiesI16(r, 4);
    e.parity = platform::LiesI32(r, 8);
    e.datenBits = platform::LiesI16(r, 12);
    e.stopBits = platform::LiesI16(r, 14);
    e.handshake = platform::LiesI32(r, 16);
    e.timeout = platform::LiesI16(r, 20);
    e.datumsFormat = platform::LiesI32(r, 24);
    e.flags = platform::LiesI32(r, 28);
    return e;
}

void SchnittstellenEinstellungen::InRecord(unsigned char* r) const
{
    // Fills the gaps between the fields too, so no stray memory gets into the file. The target
    // must hold kGroesse bytes.
    std::memset(r, 0, kGroesse);
    platform::SchreibI32(r, 0, port);
    platform::SchreibI16(r, 4, baud);
    platform::SchreibI32(r, 8, parity);
    platform::SchreibI16(r, 12, datenBits);
    platform::SchreibI16(r, 14, stopBits);
    platform::SchreibI32(r, 16, handshake);
    platform::SchreibI16(r, 20, timeout);
    platform::SchreibI32(r, 24, datumsFormat);
    platform::SchreibI32(r, 28, flags);
}

int RegistryComPortSettingsRead(SchnittstellenEinstellungen& e)
{
    // The port is input and has to be set by the caller. Numbers above 4 succeed with the rest of
    // the record untouched, those below 1 fail.
    const int port = e.port;
    if (port > 4)
        return 1;
    if (port < 1)
        return 0;
    RegistryKeyOpen(HKEY_CURRENT_USER, kReceiverSchluessel, 1, 0);
    // The number of ports the machine was set up with; the ports asked for are 1 to 4 only.
    uint32_t anzahl = 0;
    String_class unbenutzt;
    RegistryValueRead(HKEY_CURRENT_USER, kReceiverSchluessel, ".ComPorts", unbenutzt, &anzahl, sizeof anzahl);

    String_class baud, daten, stop, parity, handshake, timeout, datum, flags;
    const bool alle = RegistryFeld("Baud", port, baud) & RegistryFeld("Data", port, daten) &
                      RegistryFeld("Stop", port, stop) & RegistryFeld("Parity", port, parity) &
                      RegistryFeld("Handshake", port, handshake) & RegistryFeld("Timeout", port, timeout) &
                      RegistryFeld("DateFormat", port, datum) & RegistryFeld("Flags", port, flags);
    // Nothing has been written to the record so far, so a port with even one of the eight fields
    // missing leaves the caller's settings whole instead of half replaced.
    if (!alle)
        return 0;
    e.baud = static_cast<int16_t>(Vorzeichenlos(baud));
    e.datenBits = static_cast<int16_t>(Vorzeichenlos(daten));
    e.stopBits = static_cast<int16_t>(Vorzeichenlos(stop));
    // The detour over unsigned char keeps a character above 127 from becoming a negative number in
    // the 32-bit field.
    e.parity = static_cast<unsigned char>(parity.ToChar());
    e.handshake = static_cast<unsigned char>(handshake.ToChar());
    e.timeout = static_cast<int16_t>(Vorzeichenlos(timeout));
    e.datumsFormat = static_cast<int32_t>(Vorzeichenlos(datum));
    e.flags = static_cast<int32_t>(Vorzeichenlos(flags));
    return 1;
}

// --- Construction -------------------------------------------------------------------------

SerielleSchnittstelle_klasse::SerielleSchnittstelle_klasse()
    : empfangsPuffer_(std::make_unique<unsigned char[]>(kEmpfangsPufferGroesse))
{
    // The option file holds one fixed-size record per port; LogEinstellungenLesen relies on the
    // record length set here to find record port - 1.
    logDatei_.NameSetzen(System_klasse::ExchangeVerzeichnis() + "Halvik.opt");
    logDatei_.RecordLaenge() = SchnittstellenEinstellungen::kGroesse;
}

SerielleSchnittstelle_klasse::~SerielleSchnittstelle_klasse()
{
    Schliessen();
    logDatei_.Schliessen();
}

// --- The line -----------------------------------------------------------------------------

int16_t SerielleSchnittstelle_klasse::Oeffnen(int port, int16_t baud, int parity, int16_t datenBits,
                                              int16_t stopBits, int handshake, int16_t timeout,
                                              int datumsFormat)
{
    // Cleared first, so each return before the last one leaves the port marked as not open.
    schnittstelleOffen_ = 0;
    einstellungen_.datumsFormat = datumsFormat;
    einstellungen_.port = port;

    if (port >= 1 && port <= 4)
        portName_ = "COM" + Zahl(port);
    else if (port == 5 || port == 6)
        portName_ = "FILE";
    else
        return Meldung(kTextFalscheEinstellung, String_class(), 1);
    // Ports 5 and 6 stand for files: they succeed without a line, and since the open flag stays 0,
    // AufZeichenWarten returns at once for them.
    if (port >= 5)
        return 0;

    // The short form appears only in the mode text for the message; the line itself gets the full
    // rate. A rate without a case here is refused.
    const char* baudKuerzel = nullptr;
    switch (baud) {
        case 300:
            baudKuerzel = "30";
            break;
        case 1200:
            baudKuerzel = "12";
            break;
        case 2400:
            baudKuerzel = "24";
            break;
        case 4800:
            baudKuerzel = "48";
            break;
        case 9600:
            baudKuerzel = "96";
            break;
        case 19200:
            baudKuerzel = "19";
            break;
        default:
            return Meldung(kTextFalscheEinstellung, String_class(), 1);
    }
    einstellungen_.baud = baud;
    if (datenBits != 7 && datenBits != 8)
        return Meldung(kTextFalscheEinstellung, String_class(), 1);
    einstellungen_.datenBits = datenBits;
    if (stopBits != 1 && stopBits != 2)
        return Meldung(kTextFalscheEinstellung, String_class(), 1);
    einstellungen_.stopBits = stopBits;
    einstellungen_.parity = parity;
    einstellungen_.handshake = handshake;
    einstellungen_.timeout = timeout;
    leseTimeout_ = schreibTimeout_ = timeout;

    // A value that is no single character becomes '?', which the check below the mode text
    // refuses.
    const char paritaet = parity >= 0 && parity < 256 ? static_cast<char>(parity) : '?';
    // Port 1 with 9600, 'N', 8 and 1 gives "COM1:96,N,8,1".
    modusKurz_ =
        portName_ + ":" + baudKuerzel + "," + paritaet + "," + Zahl(datenBits) + "," + Zahl(stopBits);
    if (paritaet != 'E' && paritaet != 'N' && paritaet != 'O')
        return Meldung(kTextFalscheEinstellung, String_class(), 1);

    // Only now, with the values checked, is an earlier line let go, because port_ is used again
    // for the new one.
    Schliessen();
    if (!DateiOeffnen())
        return Meldung(kTextNichtGeoeffnet, String_class(), 1);

    leitung_ = platform::SerialLineSettings{};
    leitung_.baud = baud;
    leitung_.parity = paritaet;
    leitung_.dataBits = datenBits;
    leitung_.stopBits = stopBits;
    // Unlike the parity, a handshake value that is no single character is not refused but taken as
    // 'N'.
    leitung_.handshake = handshake >= 0 && handshake < 256 ? static_cast<char>(handshake) : 'N';
    if (!platform::SerialLineSettingsValid(leitung_))
        return Meldung(kTextNichtGeoeffnet, "ModeStringLang = " + modusKurz_, 1);

    // The settings are applied here, so that a line that does not take them is told as not
    // opened, and what stood on the line before is dropped; the line's reset with its waits for
    // the next second, which would keep the caller (the window) for up to two seconds, is the
    // worker's (AufZeichenWarten), and what the perimeter sends from now on is read after it.
    if (!port_.Drain(schreibTimeout_) || !port_.Configure(leitung_) || !port_.Purge())
        return Meldung(kTextNichtGeoeffnet, String_class(), 1);
    leitungsStatus_ = 0;
    // Must be set before the open flag. The worker tests that flag first; seeing an open line
    // without a pending reset, it would purge the line and lose what was sent since the opening.
    ruecksetzenOffen_ = true;
    schnittstelleOffen_ = 1;
    return 0;
}

// Tries up to three times with half a second between, so a device that is busy for a moment still
// opens. No further try starts once ten seconds have passed, which matters when Open itself is
// slow, and a failed Pause ends the tries as well. The port number must already stand in the
// settings.
int SerielleSchnittstelle_klasse::DateiOeffnen()
{
    const std::string pfad = platform::SerialDevicePath(einstellungen_.port);
    const int64_t start = platform::CalendarSeconds();
    for (int versuch = 1;; ++versuch) {
        if (port_.Open(pfad))
            return 1;
        if (versuch >= 3 || platform::CalendarSeconds() - start >= 10)
            return 0;
        if (!port_.Pause(500))
            return 0;
    }
}

// Lets pending output leave under the old settings before they are applied again, with a wait for
// the next full second on either side. That makes it too slow for the window's thread. On failure
// it returns 0 and the line status keeps its old value.
int SerielleSchnittstelle_klasse::Zuruecksetzen()
{
    NaechsteSekundeAbwarten();
    // Time-outs: each byte operation waits the time-out + 1 ms (see ZeichenLesen).
    if (!port_.Drain(schreibTimeout_) || !port_.Configure(leitung_))
        return 0;
    NaechsteSekundeAbwarten();
    leitungsStatus_ = 0;
    return 1;
}

int SerielleSchnittstelle_klasse::Schliessen()
{
    // The flag goes down before the line closes, so a worker woken by the closing finds it cleared
    // and leaves its loop.
    schnittstelleOffen_ = 0;
    return port_.Close() ? 1 : 0;
}

// Closes like the plain form but hands the caller the bytes that had arrived and were not yet
// read, up to the limit below.
int SerielleSchnittstelle_klasse::Schliessen(std::string& ungelesen)
{
    schnittstelleOffen_ = 0;
    // A line's receive buffer holds a few KiB; a longer wait is not the perimeter's.
    constexpr std::size_t kHoechstens = 64 * 1024;
    return port_.Close(ungelesen, kHoechstens) ? 1 : 0;
}

void SerielleSchnittstelle_klasse::UngelesenesUebernehmen(const std::string&) {}

// Makes three tries, each waiting the time-out plus 1 ms and, on failure, on to the next full
// second. With a time-out of 500 a silent line therefore costs up to about 4.5 seconds before 0
// comes back.
int SerielleSchnittstelle_klasse::ZeichenLesen(unsigned char& zeichen)
{
    for (int versuch = 0; versuch < 3; ++versuch) {
        uint8_t byte = 0;
        if (port_.ReadByte(byte, leseTimeout_ + 1) == 1) {
            zeichen = byte;
            return 1;
        }
        // On failure the character is 0, which is also a possible data byte, so only the return
        // value tells the two apart.
        zeichen = 0;
        // A line closed meanwhile will deliver nothing more, so the remaining tries and their
        // waits are skipped.
        if (!port_.IsOpen())
            break;
        NaechsteSekundeAbwarten();
    }
    return 0;
}

// Follows the pattern of ZeichenLesen: three tries with a wait for the next second after each
// failure, given up at once when the line is closed.
int SerielleSchnittstelle_klasse::ZeichenSchreiben(unsigned char zeichen)
{
    for (int versuch = 0; versuch < 3; ++versuch) {
        if (port_.WriteByte(zeichen, schreibTimeout_ + 1) == 1)
            return 1;
        if (!port_.IsOpen())
            break;
        NaechsteSekundeAbwarten();
    }
    return 0;
}

int SerielleSchnittstelle_klasse::AufZeichenWarten()
{
    // A call while another is under way, or without an open line, does nothing and returns 1.
    // Otherwise the result is the receiving flag as it stands at the end.
    if (beschaeftigt_ || !schnittstelleOffen_)
        return 1;
    beschaeftigt_ = 1;
    // A line just opened was emptied by the open: what came since is the perimeter's.
    if (ruecksetzenOffen_.exchange(false))
        Zuruecksetzen();
    else
        port_.Purge();
    int gewartet = 0;
    // Waits in slices so that both flags are looked at again at least once per slice. A result of
    // 0 means nothing has come yet; any other ends the wait, but only 1 stands for input.
    while (empfangAktiv_ && schnittstelleOffen_) {
        gewartet = port_.WaitForInput(kWarteScheibeMs);
        if (gewartet != 0)
            break;
    }
    // The flags are tested again because receiving may have been stopped or the line closed while
    // the wait was ending.
    if (gewartet == 1 && empfangAktiv_ && schnittstelleOffen_) {
        // Marks the reception for LeitungsStatus, which then answers 3 without asking the line.
        // The reset after the reception takes the mark back.
        leitungsStatus_ = 3;
        EmpfangenUndSpeichern();
        Zuruecksetzen();
    }
    beschaeftigt_ = 0;
    return empfangAktiv_;
}

// Takes nothing from the line here; AufZeichenWarten ignores the result.
int SerielleSchnittstelle_klasse::EmpfangenUndSpeichern()
{
    return 1;
}

bool SerielleSchnittstelle_klasse::NaechsteSekundeAbwarten()
{
    platform::LocalDateTime jetzt;
    // At 37 hundredths the wait is 1000 - 370 = 630 ms; it lies between 10 and 1000 ms. When the
    // clock cannot be read, a full second is waited.
    int ms = 1000;
    if (platform::LocalNow(jetzt) == platform::kClockOk)
        ms = 1000 - jetzt.hundredths * 10;
    return port_.Pause(ms);
}

bool SerielleSchnittstelle_klasse::Pause(int ms)
{
    return port_.Pause(ms);
}

// --- Received files -----------------------------------------------------------------------

String_class SerielleSchnittstelle_klasse::DatenSpeichern(int laenge, const void* daten)
{
    // An empty result means that nothing was filed. A null `daten` stands for the receive buffer,
    // so `laenge` then counts bytes in that buffer.
    if (laenge <= 0)
        return String_class();
    if (!daten && laenge > kEmpfangsPufferGroesse)
        return String_class();  // more than the receive buffer holds
    // Without a name given, the time of arrival makes one: 14:05:09 on 23 July gives "14050923.07"
    // followed by the year.
    if (dateiName_.empty()) {
        platform::LocalDateTime jetzt;
        platform::LocalNow(jetzt);
        dateiName_ = System_klasse::ExchangeVerzeichnis() + Nullen(jetzt.hour, 2) + Nullen(jetzt.minute, 2) +
                     Nullen(jetzt.second, 2) + Nullen(jetzt.day, 2) + "." + Nullen(jetzt.month, 2) +
                     Nullen(jetzt.year, 1);
    }
    const char* bytes = reinterpret_cast<const char*>(daten ? daten : empfangsPuffer_.get());
    const String_class vergeben =
        DateiAblegen(dateiName_, std::string(bytes, static_cast<std::size_t>(laenge)));
    // Keeps the name the file really got, which can differ when the wanted one was taken. After a
    // failure the wanted name stays, and DatenSpeichernOderBehalten files its waiting entry under
    // it.
    if (!vergeben.empty())
        dateiName_ = vergeben;
    return vergeben;
}

// Writes the bytes under a temporary name and gives the file its final name only when it is
// complete, so whoever watches the folder does not pick up half a block. Returns the name granted,
// which may differ from the one asked for, or an empty one on failure.
String_class SerielleSchnittstelle_klasse::DateiAblegen(const String_class& name, const std::string& bytes)
{
    const std::string tempName = std::string(name) + ".temp";
    // Made (a link at the name taken away, never followed), written and filed through one
    // descriptor: the exchange folder is shared, and another account may swap the finished file
    // for a link before it has its name.
    const int fd = platform::OpenFixedName(tempName, true, true);
    if (fd < 0)
        return String_class();
    // Without the fsync a crash after the renaming could leave a finished name on a file whose
    // contents never reached the disk.
    const bool geschrieben = platform::WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
    std::string vergeben;
    const bool abgelegt = geschrieben && platform::MoveWrittenToFreeName(fd, tempName, name, vergeben);
    ::close(fd);
    if (!abgelegt) {
        platform::RemoveTempFile(tempName);  // a piece of a block is no device file
        return String_class();
    }
    return vergeben;
}

// True means that nothing is left to do, also for a length of 0 or less; false means that the
// block was put on the waiting list. The call to DatenSpeichern has to come first, since it also
// settles the name used for the entry.
bool SerielleSchnittstelle_klasse::DatenSpeichernOderBehalten(int laenge, const void* daten)
{
    if (laenge <= 0 || !DatenSpeichern(laenge, daten).empty())
        return true;
    const char* bytes = reinterpret_cast<const char*>(daten ? daten : empfangsPuffer_.get());
    const std::lock_guard<std::mutex> sperre(wartendeSperre_);
    // The entry holds its own copy of the bytes, so the receive buffer is free for the next block.
    wartende_.emplace_back(dateiName_, std::string(bytes, static_cast<std::size_t>(laenge)));
    return false;
}

// Tries each waiting block in its own folder first, then in the alternatives in their order, and
// returns the names of those that still found no place; these stay in the list. The lock is held
// during all the writing, so a worker that wants to add a block waits until this is done.
std::vector<String_class> SerielleSchnittstelle_klasse::WartendeAblegen(
    const std::vector<String_class>& ausweich)
{
    const std::lock_guard<std::mutex> sperre(wartendeSperre_);
    std::vector<String_class> namen;
    for (auto it = wartende_.begin(); it != wartende_.end();) {
        bool abgelegt = !DateiAblegen(it->first, it->second).empty();
        for (const String_class& ordner : ausweich) {
            String_class ziel = ordner;
            // The backslash is needed twice: for the comparison with the block's own folder and
            // for joining the file name below.
            ziel.AddBackslash();
            // Skips the remaining folders once the block is filed, and also a blank folder or the
            // one that has just failed.
            if (abgelegt || ordner.IsBlank() || ziel == it->first.FolderOfPath())
                continue;
            abgelegt = !DateiAblegen(ziel + it->first.FileNameOfPath(), it->second).empty();
        }
        if (abgelegt) {
            // erase already returns the following entry, so only the other branch moves on.
            it = wartende_.erase(it);
        } else {
            namen.push_back(it->first);
            ++it;
        }
    }
    return namen;
}

void SerielleSchnittstelle_klasse::ZumSchlussAblegen(int textId, const String_class& empfangsOrdner)
{
    // The perimeter does not send it again: what the folder it was received for does not take
    // goes to the folder that receives now, else to the program's own exchange folder, where the
    // next start takes it up; told as lost only when none of them takes it.
    const String_class eigener = System_klasse::ExchangeVerzeichnis();
    // Created beforehand, since a missing folder would make the last resort fail as well.
    System_klasse::VerzeichnisAnlegen(eigener);
    const std::vector<String_class> verloren = WartendeAblegen({empfangsOrdner, eigener});
    {
        // The lock can be taken only after WartendeAblegen has returned, as that locks the same
        // non-recursive mutex, and the block gives it back before any notice is shown. What could
        // not be filed is dropped here, so receiving must have ended before this runs.
        const std::lock_guard<std::mutex> sperre(wartendeSperre_);
        wartende_.clear();
    }
    String_class text;
    text.LoadText(textId);
    // One notice per lost block, each opened by the caller's text.
    for (const String_class& name : verloren)
        WarnungZeigen(text + Hinweistext(kNichtGespeichertText, {NameImHinweis(std::string(name))}), 0);
}

String_class SerielleSchnittstelle_klasse::PortEndung(int port)
{
    if (port >= 5)
        return String_class();
    return ".COM" + Zahl(port);
}

// --- Settings -----------------------------------------------------------------------------

void SerielleSchnittstelle_klasse::EinstellungenLesen(int16_t port, int16_t& baud, int& datumsFormat)
{
    // The baud rate and date format come in as defaults and are replaced only by a valid INI
    // value. A missing entry keeps them silently, an invalid one keeps them with a warning.
    iniDateiName_ = System_klasse::ExchangeVerzeichnis() + "Halvik" + ".INI";
    platform::IniFile ini;
    ini.Load(platform::PathOnDisk(iniDateiName_));
    const String_class kopf = "** Initializing COM PORT No. " + Zahl(port) + " **\n\n\n";

    std::string text;
    ini.Lookup(kIniAbschnitt, "Com" + Zahl(port) + "_Baudrate", text);
    const String_class baudText = text;
    if (!baudText.empty()) {
        const unsigned short wert = baudText.ToUShort();
        if (wert == 300 || wert == 600 || wert == 1200 || wert == 2400 || wert == 4800 || wert == 9600 ||
            wert == 19200) {
            baud = static_cast<int16_t>(wert);
        } else {
            WarnungZeigen(kopf + "The BAUDRATE from the INI file     " + kIniName + "     is \n\n   " +
                              baudText + "\n\n This value is not valid. The standard baud rate " +
                              Zahl(baud) + " is taken",
                          0);
        }
    }

    // The string is used for both lookups; emptied here, it cannot pass the baud rate off as a
    // date format when the second entry is missing.
    text.clear();
    ini.Lookup(kIniAbschnitt, "Com" + Zahl(port) + "_DateFormat", text);
    String_class format = text;
    format.Trim();
    // Makes the comparison independent of case; IniDateiSchreiben itself writes the mixed forms
    // "MMddYY" and "DDmmYY".
    format.ToUpper(1);
    if (!format.empty()) {
        if (format == "DDMMYY") {
            datumsFormat = 1031;
        } else if (format == "MMDDYY") {
            datumsFormat = 1033;
        } else {
            // A default other than the two known formats appears in the warning as an empty name.
            const char* name = datumsFormat == 1033 ? "MMddYY" : datumsFormat == 1031 ? "DDmmYY" : "";
            WarnungZeigen(kopf + "The DATE FORMAT from the INI file     " + kIniName + "     is \n\n   " +
                              format + "\n\n This value is not valid. The standard date format  " + name +
                              "  is used",
                          0);
        }
    }
}

void SerielleSchnittstelle_klasse::IniDateiSchreiben()
{
    iniDateiName_ = System_klasse::ExchangeVerzeichnis() + "Halvik" + ".INI";
    File_klasse vorhanden;
    vorhanden.NameSetzen(iniDateiName_);
    // An existing file is left alone, so entries changed by hand survive.
    if (vorhanden.Existiert())
        return;
    platform::IniFile ini;
    ini.AddSection(kIniAbschnitt);
    for (int n = 1; n <= 4; ++n) {
        // The loop works through the object's own settings, which afterwards are those of port 4
        // or its defaults. Whoever needs another port has to load it again.
        einstellungen_.port = n;
        EinstellungenLaden(0);
        // A port without a positive baud rate gets no line, and EinstellungenLesen then stays with
        // its default.
        if (einstellungen_.baud > 0)
            ini.Set(kIniAbschnitt, "Com" + Zahl(n) + "_Baudrate", Zahl(einstellungen_.baud));
        if (einstellungen_.datumsFormat != 0)
            ini.Set(kIniAbschnitt, "Com" + Zahl(n) + "_DateFormat",
                    einstellungen_.datumsFormat == 1033 ? "MMddYY" : "DDmmYY");
    }
    ini.Save(iniDateiName_);
}

// Loads the settings of the port already standing in the record; `quelle` 0 prefers the option
// file, any other value the registry. File ports (5 and up) return 1 with nothing changed. Port 0
// gets past the check for negative numbers, but both sources refuse it, so it ends with defaults
// and 0.
int SerielleSchnittstelle_klasse::EinstellungenLaden(int quelle)
{
    const int port = einstellungen_.port;
    if (port >= 5)
        return 1;
    if (port < 0)
        return 0;
    // Both sources are read whichever is wanted, so that the one without a valid entry can be
    // filled from the other. With only one valid, `quelle` makes no difference.
    const int ausLog = LogEinstellungenLesen(port);
    const int ausRegistry = RegistryEinstellungenLesen(port);
    if (!ausLog && !ausRegistry) {
        einstellungen_ = SchnittstellenEinstellungen{};
        // The assignment before it wiped the port as well, and callers still need it.
        einstellungen_.port = port;
        return 0;
    }
    if (!ausLog)
        logEinstellungen_ = registryEinstellungen_;
    else if (!ausRegistry)
        registryEinstellungen_ = logEinstellungen_;
    einstellungen_ = quelle == 0 ? logEinstellungen_ : registryEinstellungen_;
    return 1;
}

int SerielleSchnittstelle_klasse::LogEinstellungenLesen(int port)
{
    if (port >= 5)
        return 1;
    // The file may still be open from an earlier use; it is opened afresh for each read and closed
    // again below.
    logDatei_.Schliessen();
    if (port < 1 || !logDatei_.Existiert())
        return 0;
    bool gueltig = false;
    if (logDatei_.Oeffnen("rb") == 0) {
        unsigned char record[SchnittstellenEinstellungen::kGroesse] = {};
        if (logDatei_.RecordLesen(port - 1, record) == 0) {
            logEinstellungen_ = SchnittstellenEinstellungen::AusRecord(record);
            // The record must name its own port and have a rate, data bits and stop bits, so a
            // zero-filled record for a port that was never set up is refused.
            gueltig = logEinstellungen_.port == port && logEinstellungen_.baud != 0 &&
                      logEinstellungen_.datenBits != 0 && logEinstellungen_.stopBits != 0;
        }
    }
    logDatei_.Schliessen();
    return gueltig ? 1 : 0;
}

int SerielleSchnittstelle_klasse::RegistryEinstellungenLesen(int port)
{
    // The reading function takes the port from the record it is to fill, so it has to be put there
    // first.
    registryEinstellungen_.port = port;
    return RegistryComPortSettingsRead(registryEinstellungen_);
}

// --- Messages and state -------------------------------------------------------------------

int16_t SerielleSchnittstelle_klasse::Meldung(int16_t textId, const String_class& zusatz, int zeigen)
{
    String_class text;
    text.LoadText(textId);
    // Without a language text no notice is shown and the text's number is returned, otherwise -1.
    // Oeffnen passes the result on, so its callers get a nonzero value for a failure either way.
    if (text.empty())
        return textId;
    if (zeigen) {
        String_class wort;
        wort.LoadText(kTextSchnittstelle);
        WarnungZeigen(wort + "  " + portName_ + "\n\n" + text + "\n\n" + zusatz, 1);
    }
    return -1;
}

int SerielleSchnittstelle_klasse::LeitungsStatus()
{
    // The value 3 holds once set, by a reception or by the carrier line below, and is returned
    // without asking the line until an opening or a reset clears it.
    if (leitungsStatus_ == 3)
        return 3;
    int status = 0;
    const int leitungen = port_.ModemLines();
    // Later tests win: CTS alone gives 1, CTS with ring 2, and carrier gives 3 whatever else is
    // set. A result of 0 or less, with no line raised or none readable, leaves 0.
    if (leitungen > 0) {
        if (leitungen & (platform::SerialPort::kModemCts | platform::SerialPort::kModemDsr))
            status = 1;
        if (leitungen & platform::SerialPort::kModemRing)
            status = 2;
        if (leitungen & platform::SerialPort::kModemCarrier)
            status = 3;
    }
    // A line error overrides whatever the modem lines said.
    if (port_.LineErrors() == 1)
        status = -1;
    leitungsStatus_ = status;
    return status;
}

void SerielleSchnittstelle_klasse::ProzessPrioritaetSetzen(int) {}

void SerielleSchnittstelle_klasse::WarnungZeigen(const String_class& text, int klein)
{
    // Captures by value, because on another thread the notice runs later, when the arguments of
    // this call may be gone. Such a caller does not wait for it to be shown.
    auto zeigen = [text, klein] {
        if (klein)
            MessageService_class::ShowWarning(MessageService_class::Build::Small, 0, text);
        else
            MessageService_class::ShowWarning(MessageService_class::Build::Normal, 0, text);
    };
    if (platform::IsGuiThread()) {
        zeigen();
    } else if (ReceivingScope_klasse::Aktiv()) {
        // Told by the receiving's worker: it stands on the GUI thread as well.
        platform::PostToGuiThread([zeigen, empfang = ReceivingScope_klasse::Eingang()] {
            // The receiving context was read on the worker when the task was made; it is set up
            // again here so that the notice runs under the same one on the GUI thread.
            ReceivingScope_klasse scope(empfang);
            zeigen();
        });
    } else {
        platform::PostToGuiThread(zeigen);
    }
}
