/*
 * Plugs the HFA control into the shared receiver module, which gets its two names and its controls
 * from here.
 */
#include "receivers/hfa/HfaReceiverModule.h"

#include "receivers/hfa/HfaControl.h"

HfaReceiverModul_class::HfaReceiverModul_class() : ReceiverModul_class("TORVALE!BRISAULT", "BrisaultMain") {}

HfaReceiverModul_class::~HfaReceiverModul_class() = default;

std::unique_ptr<ReceiverControl_class> HfaReceiverModul_class::NeuesControl()
{
    return std::make_unique<HfaControl_class>();
}
