#pragma once
// One multi-frame DICOM file read frame by frame from the file kept open, or read whole: the cine and
// real-time playback of a control and the video export each own one. Every frame read of every loader of the
// module runs under the frame-loading lock, so at most one frame of a multi-frame file is decoded at a time;
// the codec lock is only ever taken inside it. Opening, closing and the queries take no lock: the owner must
// not close a loader while another thread reads frames through it.
#include <cstdint>
#include <memory>

#include "dicomlib/DcmData.h"
#include "dicomlib/ProgressCallback.h"
#include "dicomlib/cFMM.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afxmt.h"

// The module's frame-loading lock (recursive).
extern CCriticalSection gFrameLoadingLock;

class CMultiFrameLoader {
public:
    // Frames per second when the file states no usable rate.
    static constexpr int kDefaultFrameRate = 25;
    // The fastest rate a file may ask: a frame delay is never below 1 ms.
    static constexpr int kMaxFrameRate = 1000;

    CMultiFrameLoader() = default;
    ~CMultiFrameLoader();
    CMultiFrameLoader(const CMultiFrameLoader&) = delete;
    CMultiFrameLoader& operator=(const CMultiFrameLoader&) = delete;

    // Closes what is held, then reads the file's header into a new dataset of this loader and keeps the file
    // open for its frames (LoadDicomFile). 1, or 0 with nothing held.
    int OpenFile(const char* path, ProgressCallback callback, void* datum);
    // Closes what is held, then reads and prepares the whole file under the frame-loading lock
    // (LoadDicomImage). 1, or 0 with nothing held.
    int LoadFile(const char* path);
    // Frame (frames read + 1); 0 without taking the lock once the last frame has been read.
    int LoadNextFrame();
    int LoadNextFrameWithProgress(ProgressCallback callback, void* datum);
    // Frame n (from 1); frames read becomes n. 0 when it cannot be read; after the file has failed, every
    // read of a frame gives 0 until the next open.
    int LoadFrame(int frameNumber);

    // Number of Frames of the dataset; 0 without one.
    int GetFrameCount() const;
    // The index (from 0) of the frame the dataset loaded last; 0 without a dataset or before any frame.
    int GetLastLoadedFrame() const;
    // Every frame of the dataset is in its stored-frame list, however they were read.
    BOOL AllFramesLoaded() const;
    // Frame n is loaded; for n = 0, some frame is. FALSE without a dataset.
    BOOL IsFrameLoaded(int frameNumber) const;
    // The mask frame of frame n when it is shown subtracted (several frames, subtraction on, its entry
    // enabled with a single mask): 1 with maskFrame set, else 0.
    int GetMaskFrame(int frameNumber, int& maskFrame) const;
    BOOL IsPaletteColor() const;
    // Frees every stored frame but frame n and its mask (ReleaseFramesExcept).
    void ReleaseFramesExcept(int frameNumber);
    // Frames per second: 1000 / Frame Time (truncated) when the Frame Increment Pointer names Frame Time,
    // else the Recommended Display Frame Rate; kDefaultFrameRate when the one consulted is missing, unset or
    // its integer part not positive (a negative value included); never above kMaxFrameRate, so a delay of
    // 1000 / rate is at least 1 ms. 0 for a Frame Time above a second: the player then keeps its own delay.
    int GetFrameRate() const;
    // Closes and deletes the file object; 0 when there is none.
    int CloseFile();
    // Closes the file, deletes the dataset, forgets the frames read. 1.
    int Close();

    DcmData* GetDataset() const { return m_dataset.get(); }
    cFMM* GetFile() const { return m_file.get(); }
    const CString& GetPath() const { return m_path; }
    uint32_t GetFramesRead() const { return m_framesRead; }
    bool IsActive() const { return m_active != 0; }

private:
    int ReadFrame(int frameNumber, ProgressCallback callback, void* datum);

    std::unique_ptr<DcmData> m_dataset;
    [[maybe_unused]] int32_t m_reserved = 0;
    std::unique_ptr<cFMM> m_file; // kept open for the frames of m_dataset
    uint32_t m_framesRead = 0;
    CString m_path;
    int m_active = 0; // set by a successful open or frame read; an open while set closes first
};
