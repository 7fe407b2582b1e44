#include "vnFormRecord.h"

TVNFormRecord* vnFormRecord(const TCustomForm* AForm)
{
    return AForm ? dynamic_cast<TVNFormRecord*>(AForm->HostData()) : nullptr;
}

TVNFormRecord& vnMakeFormRecord(TCustomForm* AForm)
{
    if (TVNFormRecord* record = vnFormRecord(AForm))
        return *record;
    auto* record = new TVNFormRecord;
    AForm->SetHostData(record);
    return *record;
}
