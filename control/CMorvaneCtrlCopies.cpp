// Copies of the shown image into a dataset of the host: what it needs to lay out and label the image, and
// with the pixels its first stored frame.
#include <cstring>

#include "control/CMorvaneCtrl.h"
#include "dicomlib/DcmData.h"

namespace {

void CopyDescription(const DcmData& from, DcmData& to) {
    to.m_bytesPerSample = from.m_bytesPerSample;
    to.m_samplesPerPixel = from.m_samplesPerPixel;
    to.m_columns = from.m_columns;
    to.m_rows = from.m_rows;
    to.m_storedFramesConverted = from.m_storedFramesConverted;
    to.m_pixelsPerFrame = from.m_pixelsPerFrame;
    to.m_frameBytes = from.m_frameBytes;
    to.m_displayReady = from.m_displayReady;
    to.SetDisplayWindow(from.GetDisplayCenter(), from.GetDisplayWidth());
    to.m_photometric = from.m_photometric;
    to.m_fileWindowCenter = from.m_fileWindowCenter;
    to.m_fileWindowWidth = from.m_fileWindowWidth;
    to.m_fileWindowCenterValue = from.m_fileWindowCenterValue;
    to.m_fileWindowWidthValue = from.m_fileWindowWidthValue;
    to.m_framesInFile = from.m_framesInFile;
    to.m_windowCount = from.m_windowCount;
    to.m_windowCenters = from.m_windowCenters;
    to.m_windowWidths = from.m_windowWidths;
    to.m_reducedCompanion = from.m_reducedCompanion;
    to.m_annotationTexts = from.m_annotationTexts;
    std::memcpy(to.m_labelLeft, from.m_labelLeft, sizeof to.m_labelLeft);
    std::memcpy(to.m_labelRight, from.m_labelRight, sizeof to.m_labelRight);
    std::memcpy(to.m_labelTop, from.m_labelTop, sizeof to.m_labelTop);
    std::memcpy(to.m_labelBottom, from.m_labelBottom, sizeof to.m_labelBottom);
    std::memcpy(to.m_orientation, from.m_orientation, sizeof to.m_orientation);
    // The copy gets no display buffer: the host windows it when it shows it.
    to.FreeWorkBuffers();
    to.RecordDisplayLayout(0, -1, -1);
}

} // namespace

DcmData* CMorvaneCtrl::CopyTarget(LONGLONG dataset) const {
    DcmData* target = reinterpret_cast<DcmData*>(static_cast<intptr_t>(dataset));
    if (!target || !m_state.m_imageLoaded || !m_dataset || target == m_dataset)
        return nullptr;
    return target;
}

void CMorvaneCtrl::BuildDcmDATA(LONGLONG dataset) {
    DcmData* target = CopyTarget(dataset);
    if (!target)
        return;
    CopyDescription(*m_dataset, *target);
    target->m_storedFrames.Init();
    const BYTE* frame = m_dataset->m_storedFrames.GetFrame(1);
    const int64_t size = m_dataset->m_storedFrames.GetBlockSize();
    if (!frame || size <= 0)
        return;
    target->m_storedFrames.SetBlockSize(size);
    target->m_storedFrames.CopyBlocks(frame, static_cast<uint64_t>(size), 0);
}

void CMorvaneCtrl::BuildDcmDATA_SANS_BUFFER(LONGLONG dataset) {
    if (DcmData* target = CopyTarget(dataset))
        CopyDescription(*m_dataset, *target);
}
