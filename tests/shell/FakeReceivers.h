#pragma once
// What the shell's tests put in the place of the receiver module manager.
#include <map>
#include <set>
#include <vector>

#include "shell/ReceiverAccess.h"

// The receiver module manager as the pages see it: bindings per port, an agent switch.
class FakeReceivers : public EmpfaengerZugang_class {
public:
    int PortVerbinden(int16_t port, int type, int) override
    {
        calls.emplace_back(port, type);
        if (failing.count(type))
            return 0;
        bound[port] = type;
        return 1;
    }
    int GeraeteTyp(int16_t port) const override
    {
        auto it = bound.find(port);
        return it == bound.end() ? 4 : it->second;
    }
    int EmpfaengerKonfiguriert() const override
    {
        for (const auto& [port, type] : bound)
            if (port <= 6 && type != 4)
                return 1;
        return 0;
    }
    void PortsBelegt(int flags[8]) const override
    {
        for (int p = 1; p <= 7; ++p)
            flags[p] = GeraeteTyp(static_cast<int16_t>(p)) != 4 ? 1 : 0;
    }
    int AgentAktiv() const override { return agent; }
    int ModuleGeladen() const override { return EmpfaengerKonfiguriert(); }

    std::map<int, int> bound;
    std::set<int> failing;
    std::vector<std::pair<int, int>> calls;
    int agent = 0;
};
