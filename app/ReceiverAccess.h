#pragma once
// The receiver module manager as the main window, the options sheet and the menu commands of
// the shell see it (shell/ReceiverAccess.h).
#include "app/ReceiverManager.h"
#include "shell/ReceiverAccess.h"

class EmpfaengerZugang_klasse : public EmpfaengerZugang_class {
public:
    explicit EmpfaengerZugang_klasse(ReceiverManager_klasse& manager) : manager_(manager) {}
    int PortVerbinden(int16_t port, int deviceType, int showReport) override
    {
        return manager_.PortVerbinden(port, deviceType, showReport);
    }
    int GeraeteTyp(int16_t port) const override { return manager_.GeraeteTyp(port); }
    int EmpfaengerKonfiguriert() const override { return manager_.EmpfaengerKonfiguriert(); }
    void PortsBelegt(int flags[8]) const override { manager_.PortsBelegt(flags); }
    int AgentAktiv() const override { return manager_.AgentAktiv(); }
    int ModuleGeladen() const override { return manager_.ModuleGeladen(); }

private:
    ReceiverManager_klasse& manager_;
};
