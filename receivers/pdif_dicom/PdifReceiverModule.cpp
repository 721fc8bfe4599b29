/*
 * Gives the framework base its two module names and makes a new PDIF control, owned by the caller,
 * per NeuesControl call.
 */
#include "receivers/pdif_dicom/PdifReceiverModule.h"

#include "receivers/pdif_dicom/PdifControl.h"

PdifReceiverModul_class::PdifReceiverModul_class() : ReceiverModul_class("TORVALE!SEMTIVA", "SemtivaMain") {}

PdifReceiverModul_class::~PdifReceiverModul_class() = default;

std::unique_ptr<ReceiverControl_class> PdifReceiverModul_class::NeuesControl()
{
    return std::make_unique<PdifControl_class>();
}
