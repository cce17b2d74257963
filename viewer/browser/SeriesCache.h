#pragma once
// The image files of the series on screen and the datasets read from them. Both are process-wide and
// null when no series is loaded. The slots and the flags are guarded by the reader lock whenever the
// prefetch worker may run, and the lock is held only to look at them or change them, never across a
// file's read, so that paging goes on while the worker reads; the list and the cache themselves are
// replaced or freed only while it is stopped.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/treeview.h"

class DcmData;
class ISeriesView;

struct SeriesFileList {
    std::vector<std::string> paths; // "..\" and the image's referenced file ID
    std::vector<HTREEITEM> items;
    std::vector<int> loaded;  // 1 once the file's dataset is in its cache slot
    std::vector<int> failed;  // 1 while the file's last read failed: the prefetch passes it over
    std::vector<int> reading; // 1 while a thread reads the file with the reader lock released
    int count = 0;
    std::string patientName, studyUid; // handed to the control for a non-DICOM series

    void Add(std::string path, HTREEITEM item);
    bool Valid(int file) const { return file >= 0 && file < count; }
};

// How a file is read into a slot; tests give one that slows a read down or makes one fail. The default is
// the viewer's one load (LoadDicomImage with its options 1, none, 0, 1, 0). Nonzero on success.
using SeriesFileReader = int (*)(const char* path, DcmData** slot);
int ReadWithLoadDicomImage(const char* path, DcmData** slot);

// One slot per file; the viewer owns every dataset in it, a viewport only borrows one.
struct SeriesDatasetCache {
    explicit SeriesDatasetCache(int count, SeriesFileReader fileReader = ReadWithLoadDicomImage)
        : slots(count > 0 ? count : 0, nullptr), reader(fileReader ? fileReader : ReadWithLoadDicomImage) {}
    ~SeriesDatasetCache();
    SeriesDatasetCache(const SeriesDatasetCache&) = delete;
    SeriesDatasetCache& operator=(const SeriesDatasetCache&) = delete;

    std::vector<DcmData*> slots;
    SeriesFileReader reader; // fixed while the prefetch worker may run
};

extern SeriesFileList* gSeriesFileList;
extern SeriesDatasetCache* gSeriesDatasetCache;
// 1 while the series on screen is a non-DICOM series: no cache, no prefetch.
extern int gNonDicomMode;
// Guards the slots and the flags of the series on screen; never held while a file is read.
extern std::mutex gReaderLock;
// Told, under the reader lock, whenever a file's read ends.
extern std::condition_variable gReaderFileDone;

// Reads file i into its cache slot with the cache's reader; the caller does not hold the reader lock. A file
// already in its slot is not read again, and a file another thread is reading is waited for rather than read
// twice. On failure the partial dataset is deleted and "<logPrefix><path>" is logged. 1 when the file is in
// its slot, 0 on failure or without a list, a cache or a valid index.
int ReadSeriesFile(int file, const char* logPrefix);

// Frees the cache. A dataset that a locked (pinned) viewport shows is handed to that viewport's control
// (control state 0) and stays on screen; every other viewport showing a freed dataset is cleared first.
void FreeSeriesDatasets(ISeriesView* view);
void FreeSeriesFileList();
// TRUE when the dataset is in a slot of the cache (the cache owns it).
int IsCachedDataset(const DcmData* data);
// Deletes a dataset a control owned once no viewport shows it any more; viewport `except` is ignored.
// 1 when it was deleted.
int DeleteDatasetIfUnshown(ISeriesView* view, DcmData* data, int except);
