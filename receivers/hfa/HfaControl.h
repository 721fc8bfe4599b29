#pragma once
// The receiver control of the HFA plug-in: an HFA device object (its serial link) with the HFA
// line defaults (9600 baud, even parity, 7 data bits, 1 stop bit, no handshake, 5000 ms
// time-out), and the pick-up of the HFA device files that the polling tick runs.
#include <memory>

#include "receivers/framework/ReceiverControl.h"
#include "receivers/hfa/HfaImport.h"

class HfaPerimeter_klasse;

class HfaControl_class : public ReceiverControl_class {
public:
    static LeitungsVorgaben Vorgaben();

    HfaControl_class();
    ~HfaControl_class() override;

    int Abfragen() override;
    void DateienUmbenennen() override;

    HfaPerimeter_klasse& Perimeter();
    HfaImport_klasse& Import() { return *import_; }

private:
    std::unique_ptr<HfaImport_klasse> import_;
};
