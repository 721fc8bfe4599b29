/*
 * Pairs an Octopus device, owned by the base class, with the import that turns waiting device
 * files into exams.
 */
#include "receivers/octopus/OctoControl.h"

#include "receivers/framework/OctopusLink.h"

ReceiverControl_class::LeitungsVorgaben OctoControl_class::Vorgaben()
{
    LeitungsVorgaben vorgaben;
    vorgaben.baud = 9600;
    vorgaben.parity = 'E';
    vorgaben.datenBits = 8;
    vorgaben.stopBits = 1;
    vorgaben.handshake = 'H';
    vorgaben.timeoutMs = 1000;
    return vorgaben;
}

OctoControl_class::OctoControl_class()
    : ReceiverControl_class(std::make_unique<OctoPerimeter_klasse>(), Vorgaben())
{
    import_ = std::make_unique<OctoImport_klasse>(Geraet());
}

OctoControl_class::~OctoControl_class()
{
    UebertragungAbwarten();  // the worker ends before the pick-up and the device go
    // This must run here, since import_ and then the base with the device are destroyed once this
    // body ends.
    Perimeter().ZumSchlussAblegen();
}

int OctoControl_class::Abfragen()
{
    Perimeter().WartendeAblegen();
    return import_->Abfragen();
}

void OctoControl_class::DateienUmbenennen()
{
    import_->DateienUmbenennen();
}

OctoPerimeter_klasse& OctoControl_class::Perimeter()
{
    // The unchecked cast holds because the constructor always gives the base an
    // OctoPerimeter_klasse.
    return static_cast<OctoPerimeter_klasse&>(Geraet());
}
