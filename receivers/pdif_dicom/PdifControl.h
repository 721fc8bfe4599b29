#pragma once
// The receiver control of the PDIF/DICOM plug-in: a file interface without a line whose device
// object picks up the PDIF and DICOM files at every polling tick.
#include "receivers/framework/ReceiverControl.h"

class PdifPerimeter_klasse;

class PdifControl_class : public ReceiverControl_class {
public:
    PdifControl_class();
    ~PdifControl_class() override;

    int Abfragen() override;
    void DateienUmbenennen() override;

    PdifPerimeter_klasse& Perimeter();
};
