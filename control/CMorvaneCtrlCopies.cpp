// Copies of the shown image into a dataset of the host: what it needs to lay out and label the image, and
// with the pixels its first stored frame.
#include "control/CMorvaneCtrl.h"
#include "dicomlib/DcmData.h"

DcmData* CMorvaneCtrl::CopyTarget(LONGLONG dataset) const {
    DcmData* target = reinterpret_cast<DcmData*>(static_cast<intptr_t>(dataset));
    if (!target || !m_state.m_imageLoaded || !m_dataset || target == m_dataset)
        return nullptr;
    return target;
}

void CMorvaneCtrl::BuildDcmDATA(LONGLONG dataset) {
    if (DcmData* target = CopyTarget(dataset))
        target->CopyViewStateFrom(*m_dataset, true);
}

void CMorvaneCtrl::BuildDcmDATA_SANS_BUFFER(LONGLONG dataset) {
    if (DcmData* target = CopyTarget(dataset))
        target->CopyViewStateFrom(*m_dataset, false);
}
