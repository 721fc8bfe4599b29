/*
 * Joins an HFA device, whose worker stores transmissions as files, to the import that converts
 * those files at each poll.
 */
#include "receivers/hfa/HfaControl.h"

#include "receivers/hfa/HfaLink.h"

ReceiverControl_class::LeitungsVorgaben HfaControl_class::Vorgaben()
{
    LeitungsVorgaben vorgaben;
    vorgaben.baud = 9600;
    vorgaben.parity = 'E';
    vorgaben.datenBits = 7;
    vorgaben.stopBits = 1;
    vorgaben.handshake = 'N';
    vorgaben.timeoutMs = 5000;
    return vorgaben;
}

HfaControl_class::HfaControl_class()
    : ReceiverControl_class(std::make_unique<HfaPerimeter_klasse>(), Vorgaben())
{
    // import_ holds a reference to the base's device and, as a derived-class member, is destroyed
    // before it.
    import_ = std::make_unique<HfaImport_klasse>(Geraet());
}

HfaControl_class::~HfaControl_class()
{
    UebertragungAbwarten();  // the worker ends before the pick-up and the device go
    Perimeter().ZumSchlussAblegen();
}

int HfaControl_class::Abfragen()
{
    // Kept transmissions go first, so this same poll can already convert their files.
    Perimeter().WartendeAblegen();
    return import_->Abfragen();
}

void HfaControl_class::DateienUmbenennen()
{
    import_->DateienUmbenennen();
}

HfaPerimeter_klasse& HfaControl_class::Perimeter()
{
    return static_cast<HfaPerimeter_klasse&>(Geraet());
}
