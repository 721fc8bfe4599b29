#pragma once
// The application object of the HFA receiver plug-in (Brisault): HFA controls, memory manager
// "TORVALE!BRISAULT", polling timer "BrisaultMain".
#include "receivers/framework/ReceiverModule.h"

class HfaReceiverModul_class : public ReceiverModul_class {
public:
    HfaReceiverModul_class();
    ~HfaReceiverModul_class() override;

protected:
    std::unique_ptr<ReceiverControl_class> NeuesControl() override;
};
