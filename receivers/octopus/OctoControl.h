#pragma once
// The receiver control of the Octopus plug-in: an Octopus device object (its serial link) with
// the Octopus line defaults (9600 baud, even parity, 8 data bits, 1 stop bit, CTS handshake,
// 1000 ms time-out), and the pick-up of the Octopus device files that the polling tick runs.
#include <memory>

#include "receivers/framework/ReceiverControl.h"
#include "receivers/octopus/OctopusImport.h"

class OctoPerimeter_klasse;

class OctoControl_class : public ReceiverControl_class {
public:
    static LeitungsVorgaben Vorgaben();

    OctoControl_class();
    ~OctoControl_class() override;

    int Abfragen() override;
    void DateienUmbenennen() override;

    OctoPerimeter_klasse& Perimeter();
    OctoImport_klasse& Import() { return *import_; }

private:
    std::unique_ptr<OctoImport_klasse> import_;
};
