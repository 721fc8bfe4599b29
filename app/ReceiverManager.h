#pragma once
// The receiver module manager: at start-up it decides whether this program receives perimeter
// data itself (it binds the configured ports to their plug-ins), leaves the receiving to the
// agent program, or starts the agent; it keeps the bindings per port, binds and unbinds single
// ports for the perimeter options page, gives the window title its receiver part and unloads
// everything at exit.
//
// At most one process receives at a time. The polling stamp "RxDLL_LastPolling.dat" in the
// exchange folder, which every receiving plug-in rewrites on each poll, tells whether a
// receiver is active (System_klasse::PollingAktiv); a successful binding writes it at once. The
// options record, shared with the agent, carries the device type bound on each port
// (offsets 17 + 4p) and the activation mode (13); each change is saved field by field, so the
// program, the agent and the plug-ins do not undo each other's fields. GUI thread only.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/StringClass.h"
#include "core/Table.h"

class Optionen_klasse;
class ReceiverInstanz_klasse;

class ReceiverManager_klasse {
public:
    static constexpr int kKeinGeraet = 4;

    ReceiverManager_klasse();
    ~ReceiverManager_klasse();  // unloads what is still bound, without touching the options
    ReceiverManager_klasse(const ReceiverManager_klasse&) = delete;
    ReceiverManager_klasse& operator=(const ReceiverManager_klasse&) = delete;

    // The program's manager (made by the start-up), or null.
    static ReceiverManager_klasse* Programm();
    static void ProgrammSetzen(ReceiverManager_klasse* manager);
    // The program's options object, which the manager reads and changes (the main program's
    // and the agent's); while none is set, each step reads a record of its own afresh.
    static void OptionenSetzen(Optionen_klasse* optionen);

    // The start-up activation: the number of ports bound when all succeeded, minus the number
    // bound when some failed, 0 when nothing was to be bound or another process receives.
    // Mode 1 is the main program's (with the agent option it starts the agent instead of
    // binding); mode 0 is the agent's, which binds the ports itself and, when another process
    // receives, warns (32874 with the agent option, else 32875 when messages are shown).
    int16_t EmpfaengerAktivieren(int mode, int showMessages);
    // When the start-up left the receiving to another program (the agent, with or without the
    // agent option, or another main program) and that program no longer receives (its stamp
    // is gone or went stale), binds the configured ports now, once; the program's idle tick
    // calls it. The number bound as by EmpfaengerAktivieren, 0
    // while nothing is to be done.
    // A COM port the binding could not have because another program held its device (the agent
    // that still had it) is bound here on the first tick after that program let it go, without
    // touching the ports bound already; the number bound so.
    int16_t BindenNachholen();
    // While this program receives: when another program's polling stamp took the place of this
    // program's in the exchange folder (that program took the receiving over while this one's
    // stamp could not be written there, a share that hung), this program steps back as a start
    // that finds another receiver does: it unbinds its ports, leaves that stamp as it stands and
    // tells it (the main program 32870, not with the agent option, and binds again once that
    // stamp went, BindenNachholen; the agent 32874 with the agent option, else 32875). 1 when it
    // stepped back (the agent then ends); the main program's tick and the agent's call it.
    // The same when the exchange folder is no longer the one the ports were bound in (a share
    // away or back, the options changed): the ports are unbound and this program binds in the
    // folder of now as at a start, under its binding lock where no other program's stamp is
    // fresh (0), else it steps back as above (1).
    int EmpfangAbgeben();
    // While this program receives: when the exchange folder of the options cannot be used (a
    // share away, a folder gone), the receiving and the import go on in the default exchange
    // folder; a notice that stands names the folder, the error and where the exams go, once, and
    // goes once the folder can be used again. The program's tick calls it.
    void AustauschOrdnerPruefen();
    // Unbinds the port, then binds it to the device type (4: leaves it unbound); 1 or 0. A COM
    // port whose device is not on this machine (an adapter pulled out) is not handed to a
    // plug-in: a warning names the port and its device, once for as long as that device stays
    // missing. When the port's binding was this program's last one, its polling stamp goes.
    int PortVerbinden(int16_t port, int deviceType, int showReport);
    // 1 when `port` is a COM port whose device is not on this machine.
    static int GeraetFehlt(int16_t port);
    // The device type bound on the port in this program; 4 when none.
    int GeraeteTyp(int16_t port) const;
    // 1 when any of ports 1..6 has a bound device type other than 4 in the options record.
    int EmpfaengerKonfiguriert() const;
    // flags[p] = 1 when port p (1..7) has a bound device type other than 4; flags[0] untouched.
    void PortsBelegt(int flags[8]) const;
    // The receiver part of the main window's title (may be empty).
    String_class TitelZusatz() const;
    // The bound ports as the agent's status window lists them: per port of 1..6 bound in the
    // options record, "  <device name>  (COM<p>)" or "  <device name>  (FILE)" and CR LF.
    String_class PortListeText() const;
    // 1 when this program has no binding and the polling stamp is fresh (the agent receives).
    int AgentAktiv() const;
    // 1 when this program has no binding and a program of another computer receives (the polling
    // stamp is fresh and names no process of this computer, or cannot be read): the exams of the
    // exchange folder are that one's to file, not this program's, until it binds itself.
    int AnderswoEmpfangen() const;
    // 1 when this program's ports are bound in another exchange folder than the options' folder of
    // now (a share gone or back since the binding): it files nothing from this folder until it
    // has bound here.
    int AnderenOrtsGebunden() const;
    // The title's note on the program that receives while this one does not.
    String_class EmpfaengerText() const;
    // True while the binding lock of the exchange folder has been held for seconds with no
    // program's stamp appearing (a program stopped while it bound the ports): the log said so
    // once, and the title part says so.
    bool SperreHaengt() const { return sperreHaengt_; }
    // Test seam: the moment from which a program whose binding lock was broken inside its binding
    // may bind again (BindungZuruecknehmen holds it off for the lock's limit).
    void BindenNachholenAb(std::chrono::steady_clock::time_point ab) { nichtBindenBis_ = ab; }
    int PollingAktuell() const;
    int ModuleGeladen() const { return bindungen_.IsEmpty() ? 0 : 1; }
    void AlleEntladen();
    // Bound device type of ports 1..6 := 4, activation mode := 0, saved.
    void PortsZuruecksetzen();
    // At exit: with bindings, unloads them, deletes the stamp and resets the ports.
    void Freigeben();

    // How the agent program is started and waited for (tests replace them): the start returns
    // false when the program could not be started; the wait lets the event loop run.
    static bool (*AgentStarten)();
    static void (*Warten)(int milliseconds);
    // The process id of the agent program this program started last; 0 when none.
    static int64_t GestarteterAgent();

private:
    ReceiverInstanz_klasse* Bindung(int16_t port) const;
    // Binds every configured port in this program under the activation mode.
    int16_t PortsBinden(int mode);
    // Binds the ports of wartendePorts_ whose device is free again; the number bound.
    int16_t BesetztePortsNachholen();
    // Warns that the device of COM port `port` is missing, unless that was said of this device.
    void FehlendesGeraetMelden(int16_t port);
    // Notes what an attempt at the binding lock found: held by another program with no stamp
    // of any program fresh, or not. Held so for seconds, it is reported once.
    void SperreBeobachten(bool gehaltenOhneStempel);

    Table_class bindungen_;
    // The mode to bind with once the other receiver's stamp is stale; 0 while none waits.
    int nachholenModus_ = 0;
    // The activation mode of the last binding of the configured ports.
    int bindeModus_ = 1;
    // The COM ports the binding could not have because another program held their device: port
    // -> device type, bound once it is free; cleared when all is unbound or bound anew.
    std::map<int16_t, int> wartendePorts_;
    // The missing device told of per port, until it is found there again.
    std::map<int16_t, std::string> fehlendGemeldet_;
    // Since when the binding lock has been found held with no stamp; whether that was reported.
    std::optional<std::chrono::steady_clock::time_point> gesperrtSeit_;
    bool sperreHaengt_ = false;
    // False when the binding under way must not go on: the binding lock is no longer this
    // program's (it was broken while this computer or its share stood), or another program's
    // stamp is seen renewed.
    bool BindungGilt() const;
    // The binding under way is given up: what it bound is unbound, and this program binds once
    // the other's stamp is stale (BindenNachholen).
    void BindungZuruecknehmen(int mode);
    // The exchange folder the bound ports receive in; empty while none is bound.
    String_class gebundenIn_;
    // EmpfangAbgeben's road when the exchange folder changed since the binding.
    int NeuBinden(const String_class& austausch);
    // Tells that another program receives in `austausch` and that this one, unbound, binds once
    // that one's stamp is gone (the agent ends); 1.
    int Zuruecktreten(const String_class& austausch);
    // Set by PortVerbinden when it found the binding under way no longer valid.
    bool bindungGebrochen_ = false;
    // Until when a program whose binding lock was broken inside its binding binds nothing: the
    // program that broke it writes its stamp anew meanwhile (the late stamp of this one took its
    // place and went again), and is seen renewing it from then on.
    std::optional<std::chrono::steady_clock::time_point> nichtBindenBis_;
    // The text of the notice that the exchange folder of the options cannot be used; empty
    // while none stands.
    std::string austauschGemeldet_;
};
