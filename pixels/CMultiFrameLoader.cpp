#include "pixels/CMultiFrameLoader.h"

#include <cmath>
#include <exception>

#include "dicomlib/CLogFile.h"
#include "dicomlib/NumberText.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"

CCriticalSection gFrameLoadingLock;

namespace {

// The first number of a decimal text, whatever the process locale; false for none or a value not finite.
bool NumberOf(const IOD* e, double& out) {
    return numtext::ReadDouble(numtext::ElementText(e), out);
}

// A rate from the file: its integer part, unless it is 0, the unset marker or negative.
int UsableRate(double rate) {
    const double whole = std::trunc(rate);
    if (whole <= 0.0 || whole == DcmData::kUnset)
        return CMultiFrameLoader::kDefaultFrameRate;
    return whole >= CMultiFrameLoader::kMaxFrameRate ? CMultiFrameLoader::kMaxFrameRate
                                                     : static_cast<int>(whole);
}

// Every frame of the dataset was prepared with the image: there is no file to read them from.
bool HeldWhole(const DcmData& d) {
    return d.m_frameLoaded.empty() && PixelsOf(d).GetDisplayReady();
}

} // namespace

CMultiFrameLoader::~CMultiFrameLoader() {
    Close();
}

int CMultiFrameLoader::CloseFile() try {
    if (!m_file)
        return 0;
    m_file->Close();
    m_file.reset();
    return 1;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans CloseFile");
    m_file.reset();
    return 0;
}

// Also run by the destructor: nothing may leave it.
int CMultiFrameLoader::Close() try {
    CloseFile();
    if (m_dataset)
        m_dataset->DeleteAllElts();
    m_dataset.reset();
    m_framesRead = 0;
    m_active = 0;
    return 1;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans Close");
    m_dataset.reset();
    m_framesRead = 0;
    m_active = 0;
    return 0;
}

int CMultiFrameLoader::OpenFile(const char* path, ProgressCallback callback, void* datum) try {
    if (m_active || m_dataset || m_file)
        Close();
    m_path = path ? path : "";
    m_file = std::make_unique<cFMM>();
    DcmData* data = nullptr; // the reader's new dataset, even when it fails
    const bool read = path && LoadDicomFile(path, data, m_file.get(), callback, datum);
    m_dataset.reset(data);
    if (read) {
        m_active = 1;
        return 1;
    }
    m_dataset.reset();
    CloseFile();
    return 0;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans OpenFile");
    Close();
    return 0;
}

int CMultiFrameLoader::LoadFile(const char* path) try {
    // The whole image needs no open file.
    Close();
    m_path = path ? path : "";
    CSingleLock lock(&gFrameLoadingLock, TRUE);
    DcmData* data = nullptr; // the loader's new dataset, even when it fails
    const bool loaded = path && LoadDicomImage(path, &data, 1, nullptr, nullptr, 1);
    m_dataset.reset(data);
    if (loaded) {
        m_active = 1;
        return 1;
    }
    m_dataset.reset();
    return 0;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans LoadFile");
    return 0;
}

int CMultiFrameLoader::ReadFrame(int frameNumber, ProgressCallback callback, void* datum) {
    if (!m_dataset || (!m_file && !HeldWhole(*m_dataset)))
        return 0;
    CSingleLock lock(&gFrameLoadingLock, TRUE);
    try {
        const int result = ::LoadFrame(*m_dataset, frameNumber, m_file.get(), callback, datum, 0);
        if (result == 4) {
            // The dataset gave the file back closed: nothing more can be read from it.
            m_file.reset();
            return 0;
        }
        if (result != 1)
            return 0;
        m_framesRead = static_cast<uint32_t>(frameNumber);
        m_active = 1;
        return 1;
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans LoadFrame");
        return 0;
    }
}

int CMultiFrameLoader::LoadNextFrame() {
    return LoadNextFrameWithProgress(nullptr, nullptr);
}

int CMultiFrameLoader::LoadNextFrameWithProgress(ProgressCallback callback, void* datum) {
    const int count = GetFrameCount();
    if (count <= 0 || m_framesRead >= static_cast<uint32_t>(count))
        return 0;
    return ReadFrame(static_cast<int>(m_framesRead + 1), callback, datum);
}

int CMultiFrameLoader::LoadFrame(int frameNumber) {
    return ReadFrame(frameNumber, nullptr, nullptr);
}

int CMultiFrameLoader::GetFrameCount() const {
    return m_dataset ? m_dataset->GetNumberOfFrames() : 0;
}

int CMultiFrameLoader::GetLastLoadedFrame() const {
    return m_dataset && m_dataset->m_currentFrameIndex > 0 ? m_dataset->m_currentFrameIndex : 0;
}

BOOL CMultiFrameLoader::AllFramesLoaded() const {
    if (!m_dataset)
        return FALSE;
    if (HeldWhole(*m_dataset))
        return TRUE;
    return !m_dataset->m_frameLoaded.empty() &&
           static_cast<uint64_t>(m_dataset->m_currentFrameCount) == m_dataset->m_frameLoaded.size();
}

BOOL CMultiFrameLoader::IsFrameLoaded(int frameNumber) const {
    if (!m_dataset)
        return FALSE;
    if (frameNumber == 0)
        return !PixelsOf(*m_dataset).StoredFrames().IsEmpty();
    // On demand the loaded flags tell; a frame's block alone would not, once frames are placed out of order.
    const std::vector<BYTE>& loaded = m_dataset->m_frameLoaded;
    if (!loaded.empty())
        return frameNumber >= 1 && static_cast<std::size_t>(frameNumber) <= loaded.size() &&
               loaded[static_cast<std::size_t>(frameNumber) - 1];
    return PixelsOf(*m_dataset).StoredFrames().ReadFrame(frameNumber) != nullptr;
}

int CMultiFrameLoader::GetMaskFrame(int frameNumber, int& maskFrame) const {
    const MaskSubtractionEntry* entry =
        m_dataset && GetFrameCount() > 1 ? GetSubtractionEntry(*m_dataset, frameNumber) : nullptr;
    if (!entry)
        return 0;
    maskFrame = entry->m_maskFrame;
    return 1;
}

BOOL CMultiFrameLoader::IsPaletteColor() const {
    return m_dataset && m_dataset->m_photometric == PHOTOMETRIC_PALETTE_COLOR;
}

void CMultiFrameLoader::ReleaseFramesExcept(int frameNumber) {
    if (m_dataset)
        ::ReleaseFramesExcept(*m_dataset, frameNumber);
}

int CMultiFrameLoader::GetFrameRate() const try {
    if (!m_dataset)
        return kDefaultFrameRate;
    const IOD* pointer = m_dataset->FindElt(tags::kFrameIncrementPointer);
    if (!pointer || pointer->m_vr != VR_AT || pointer->m_length < 4 ||
        pointer->m_length == IOD::kUndefinedLength)
        return kDefaultFrameRate;
    double value = 0.0;
    if (pointer->m_atGroup == tags::kFrameTime.group && pointer->m_atElement == tags::kFrameTime.element) {
        if (!NumberOf(m_dataset->FindElt(tags::kFrameTime), value))
            return kDefaultFrameRate;
        // The frame time in milliseconds: its integer part 0 (or less) states no rate.
        if (std::trunc(value) <= 0.0 || value == DcmData::kUnset)
            return kDefaultFrameRate;
        // 1 ms at least, so at most kMaxFrameRate; a frame time above a second gives 0, which the players
        // read as their own default delay.
        return static_cast<int>(1000.0 / value);
    }
    if (!NumberOf(m_dataset->FindElt(tags::kRecommendedDisplayFrameRate), value))
        return kDefaultFrameRate;
    return UsableRate(value);
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans GetFrameRate");
    return kDefaultFrameRate;
}
