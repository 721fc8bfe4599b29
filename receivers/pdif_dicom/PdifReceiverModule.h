#pragma once
// The application object of the PDIF/DICOM receiver plug-in (Semtiva): PDIF/DICOM controls,
// memory manager "TORVALE!SEMTIVA", polling timer "SemtivaMain".
#include "receivers/framework/ReceiverModule.h"

class PdifReceiverModul_class : public ReceiverModul_class {
public:
    PdifReceiverModul_class();
    ~PdifReceiverModul_class() override;

protected:
    std::unique_ptr<ReceiverControl_class> NeuesControl() override;
};
