#pragma once
// What the shell's tests put in the place of the application control: a receiver module manager
// with bindings per port and an agent switch, shell hooks that record what reaches them, and a
// main window with the program's options of a new record.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Options.h"
#include "database/RunModes.h"
#include "shell/ProgramWindow.h"
#include "shell/ReceiverAccess.h"
#include "shell/ShellHooks.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/DialogScript.h"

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

class TestHooks : public ShellHooks_class {
public:
    void InternesEreignis(int code, intptr_t value) override { internal.emplace_back(code, value); }
    int AnwendungsBefehl(int) override { return 0; }
    QObject* DatenbankZuFensterSuchen(QWidget*) override { return nullptr; }
    void AlleDatenbankFensterSchliessen(int flag) override { log.push_back("close " + std::to_string(flag)); }
    void AlleDatenbankFensterWiederOeffnen(int flag) override
    {
        log.push_back("reopen " + std::to_string(flag));
    }
    int LinkAktiv() override { return link; }
    EmpfaengerZugang_class* EmpfaengerDienste() override { return &receivers; }
    std::vector<std::pair<int, intptr_t>> internal;
    std::vector<std::string> log;
    int link = 0;
    FakeReceivers receivers;
};

// The main window of an application object, the hooks above and the program's options (a new
// record, saved).
struct ShellWindow : ::testing::Test {
    void SetUp() override
    {
        options = std::make_unique<Optionen_klasse>();
        options->StandardSetzen();
        Laufmodi::Programm().Optionen = options.get();
        window = new ProgrammFenster_klasse();
        app.SetMainWindow(window);
        SetShellHooks(&hooks);
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        SetShellHooks(nullptr);
        app.SetMainWindow(nullptr);
        delete window;
        Laufmodi::Programm().Optionen = nullptr;
    }

    Application_class app;
    TestHooks hooks;
    ProgrammFenster_klasse* window = nullptr;
    std::unique_ptr<Optionen_klasse> options;
};

// The record as the two stores hold it now.
inline OptionsRecord Stored()
{
    Optionen_klasse fresh;
    fresh.Einlesen();
    return fresh.Daten;
}
