/*
 * Supplies the shared module base with the Octopus names and, through NeuesControl, with new
 * controls that the caller owns.
 */
#include "receivers/octopus/OctoReceiverModule.h"

#include "receivers/octopus/OctoControl.h"

OctoReceiverModul_class::OctoReceiverModul_class() : ReceiverModul_class("TORVALE!KALVENOR", "KalvenorMain")
{
}

OctoReceiverModul_class::~OctoReceiverModul_class() = default;

std::unique_ptr<ReceiverControl_class> OctoReceiverModul_class::NeuesControl()
{
    return std::make_unique<OctoControl_class>();
}
