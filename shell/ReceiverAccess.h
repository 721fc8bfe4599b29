#pragma once
// What the main window's tool bar, the options sheet and the menu commands ask of the receiver
// module manager of the application control (app/ReceiverManager.h), which fills this through
// ShellHooks_class::EmpfaengerDienste. Ports 1..4 are COM1..COM4, 5 and 6 the file interfaces, 7 the
// perimeter whose own software the program starts; device type 4 is no device.
#include <cstdint>

class EmpfaengerZugang_class {
public:
    virtual ~EmpfaengerZugang_class() = default;
    // Unbinds the port, then binds it to the device type (4 leaves it unbound); 1 or 0.
    virtual int PortVerbinden(int16_t port, int deviceType, int showReport) = 0;
    // The device type bound on the port in this program; 4 when none.
    virtual int GeraeteTyp(int16_t port) const = 0;
    // 1 when any of ports 1..6 has a bound device type other than 4.
    virtual int EmpfaengerKonfiguriert() const = 0;
    // flags[p] = 1 when port p (1..7) has a bound device type other than 4.
    virtual void PortsBelegt(int flags[8]) const = 0;
    // 1 when the agent program receives.
    virtual int AgentAktiv() const = 0;
    // 1 when this program holds at least one binding.
    virtual int ModuleGeladen() const = 0;
};
