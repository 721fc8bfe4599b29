#pragma once
// The application object of the Octopus receiver plug-in (Kalvenor): Octopus controls, memory
// manager "TORVALE!KALVENOR", polling timer "KalvenorMain".
#include "receivers/framework/ReceiverModule.h"

class OctoReceiverModul_class : public ReceiverModul_class {
public:
    OctoReceiverModul_class();
    ~OctoReceiverModul_class() override;

protected:
    std::unique_ptr<ReceiverControl_class> NeuesControl() override;
};
