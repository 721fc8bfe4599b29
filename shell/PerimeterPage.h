#pragma once
// The perimeter page of the options sheet (tab 1): the device on each receiver port (COM1..COM4
// as ports 1..4, the two file interfaces as 5 and 6, and port 7, the perimeter whose own
// software the program starts), the agent program, options per user, an own exchange
// folder and two details of the request to the perimeter software.
//
// Unlike the other pages it acts at once: choosing a device binds or releases the port through
// the receiver module manager while the sheet is open; Cancel binds the stored configuration
// again. While the agent program receives, no port is bound from here.
//
// Beside each COM port a list offers the serial devices found on this machine (USB adapters by
// their by-id name, which survives plugging in again); the choice goes into the port map at once
// and binds the port's device on the new line. A COM port whose device is missing on this
// machine is greyed, and its list shows that device marked as missing.
#include <vector>

#include "core/StringClass.h"
#include "shell/OptionsSheet.h"

class EmpfaengerZugang_class;
class QComboBox;

class OptionenPerimeterDialog_klasse : public OptionenSeite_class {
public:
    static constexpr int kHilfeKontext = 131184;
    static constexpr int kTitelText = 64112;
    static constexpr int kAgentAktivText = 32877;
    static constexpr int kOrdnerFehlerText = 55067;
    // The own exchange folder's record field (39 characters and the terminator) and its label.
    static constexpr int kOrdnerFeld = 40;
    static constexpr int kOrdnerFeldText = 64328;
    static constexpr int kPorts = 7;

    explicit OptionenPerimeterDialog_klasse(OptionenDialog_class* blatt);

    void Initialisieren() override;
    void Laden() override;
    void Speichern() override;
    void Abbrechen() override;
    // An own exchange folder longer than its field is refused (never cut).
    bool EingabenPruefen() override;

    // The device names of list 0 (serial ports), 1 (file interfaces) or 2 (perimeter software).
    const std::vector<String_class>& Geraeteliste(int art) const;
    // A device was chosen for the port (1..7): binds it (with onlyOnChange only when the device
    // changed); 1 when it was bound and changed.
    int PortGeaendert(int16_t port, const String_class& name, int nurBeiAenderung);
    // Binds the stored configuration of ports 1..6; 1 when a port failed.
    int AllePortsVerbinden(int meldungen);
    // The device name chosen for the port (1..7).
    const String_class& PortName(int port) const { return namen_[port - 1]; }
    int PortsGeaendert() const { return portsGeaendert_; }

    void EigenesVerzeichnisAnzeigen(String_class text);
    String_class EigenesVerzeichnisLesen();
    int EigenesVerzeichnisPruefen(int meldung);

    // 1 when the machine has COM port `port` (its device node exists).
    static int SeriellerPortVorhanden(int port);

private:
    EmpfaengerZugang_class* Empfaenger() const;
    // The receiver module manager when this page may bind; while the agent program receives,
    // null after saying so.
    EmpfaengerZugang_class* BindenErlaubt() const;
    // Shows the chosen names in the combo boxes (the first entry that begins with the name).
    void AuswahlAnzeigen();
    // The device list of COM port `port` (1..4) beside its label, made once; null before.
    void KnotenwahlAnlegen(int port);
    QComboBox* Knotenwahl(int port) const;
    // Fills the device lists with the devices found now and the stored choices.
    void KnotenAnzeigen();
    // A device (its stable path) was chosen for COM port `port`: stored, and the port bound on it.
    void KnotenGewaehlt(int port, const String_class& pfad);
    // Says that the device of COM port `port` is missing.
    void PortFehltMelden(int port);
    void Ordnerschalter();

    std::vector<String_class> listen_[3];
    String_class namen_[9];
    String_class letzterOrdner_;
    int benutzerspezifischGeladen_ = 0;
    int portsGeaendert_ = 0;
    int eigenerOrdner_ = 0;
    // Ports whose stored device a failed binding took out (set to 4 when saved).
    std::vector<int> ausgetragen_;
    bool laedt_ = false;
    // The too long folder just warned about when the field was left (see the special page).
    String_class zuLangGemeldet_;
};
