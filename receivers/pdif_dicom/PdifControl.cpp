/*
 * Forwards polling and the start-up clean-up to the PdifPerimeter_klasse object that the
 * constructor creates and hands to the base.
 */
#include "receivers/pdif_dicom/PdifControl.h"

#include "receivers/pdif_dicom/PdifPerimeter.h"

PdifControl_class::PdifControl_class()
    : ReceiverControl_class(std::make_unique<PdifPerimeter_klasse>(), LeitungsVorgaben())
{
}

PdifControl_class::~PdifControl_class()
{
    UebertragungAbwarten();
}

int PdifControl_class::Abfragen()
{
    return Perimeter().Abfragen();
}

void PdifControl_class::DateienUmbenennen()
{
    Perimeter().DateienUmbenennen();
}

PdifPerimeter_klasse& PdifControl_class::Perimeter()
{
    // The unchecked cast holds because the constructor gives the base a PdifPerimeter_klasse.
    return static_cast<PdifPerimeter_klasse&>(Geraet());
}
