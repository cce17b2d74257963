#include "viewer/browser/SeriesCache.h"

#include <algorithm>
#include <cstdio>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/PixelBlock.h"
#include "pixels/LoadDicomImage.h"
#include "viewer/browser/SeriesView.h"

SeriesFileList* gSeriesFileList = nullptr;
SeriesDatasetCache* gSeriesDatasetCache = nullptr;
int gNonDicomMode = 0;
std::mutex gReaderLock;
std::condition_variable gReaderFileDone;
ISeriesView* gSeriesView = nullptr;

namespace {

void DeleteDataset(DcmData* data) {
    if (!data)
        return;
    data->DeleteAllElts();
    delete data;
}

} // namespace

int ReadWithLoadDicomImage(const char* path, DcmData** slot) {
    return LoadDicomImage(path, slot, 1, nullptr, nullptr, 1, 0) ? 1 : 0;
}

void SeriesFileList::Add(std::string path, HTREEITEM item) {
    paths.push_back(std::move(path));
    items.push_back(item);
    loaded.push_back(0);
    failed.push_back(0);
    reading.push_back(0);
    count = static_cast<int>(paths.size());
}

SeriesDatasetCache::~SeriesDatasetCache() {
    for (DcmData*& data : slots) {
        DeleteDataset(data);
        data = nullptr;
    }
}

int ReadSeriesFile(int file, const char* logPrefix) {
    SeriesFileList* list = gSeriesFileList;
    SeriesDatasetCache* cache = gSeriesDatasetCache;
    if (!list || !cache || !list->Valid(file) || file >= static_cast<int>(cache->slots.size()))
        return 0;
    // The list and the cache stay while a reader may run, so the file is read with the lock released.
    {
        std::unique_lock<std::mutex> hold(gReaderLock);
        gReaderFileDone.wait(hold, [&] { return !list->reading[file]; });
        // A dataset in the slot may be on screen: it is kept, not read again over.
        if (list->loaded[file])
            return 1;
        list->reading[file] = 1;
    }
    const std::string& path = list->paths[file];
    DcmData* fresh = nullptr;
    const int read = cache->reader(path.c_str(), &fresh) ? 1 : 0;
    if (!read) {
        DeleteDataset(fresh);
        fresh = nullptr;
        char line[600];
        std::snprintf(line, sizeof line, "%s%s", logPrefix, path.c_str());
        gLogFile.LOG_fn_Write(line);
    }
    {
        std::lock_guard<std::mutex> hold(gReaderLock);
        DcmData*& slot = cache->slots[file];
        if (read) {
            if (slot && slot != fresh)
                DeleteDataset(slot); // an unloaded file's slot is empty; a stray dataset would leak
            slot = fresh;
        }
        list->loaded[file] = read;
        list->failed[file] = !read;
        list->reading[file] = 0;
    }
    gReaderFileDone.notify_all();
    return read;
}

int IsCachedDataset(const DcmData* data) {
    if (!data || !gSeriesDatasetCache)
        return FALSE;
    const auto& slots = gSeriesDatasetCache->slots;
    return std::find(slots.begin(), slots.end(), data) != slots.end() ? TRUE : FALSE;
}

int DeleteDatasetIfUnshown(ISeriesView* view, DcmData* data, int except) {
    // The cache's own datasets go only with the cache.
    if (!data || IsCachedDataset(data))
        return 0;
    if (view)
        for (int j = 0; j < view->GetViewportCount(); ++j)
            if (j != except && view->GetViewportDataset(j) == data)
                return 0;
    DeleteDataset(data);
    return 1;
}

void FreeSeriesDatasets(ISeriesView* view) {
    SeriesDatasetCache* cache = gSeriesDatasetCache;
    if (!cache)
        return;
    if (view)
        view->BeginWait();
    for (DcmData*& data : cache->slots) {
        if (!data)
            continue;
        int keeper = -1;
        const int count = view ? view->GetViewportCount() : 0;
        for (int j = 0; j < count && keeper < 0; ++j)
            if (view->GetViewportDataset(j) == data && view->GetLockingStat(j))
                keeper = j;
        for (int j = 0; j < count; ++j)
            if (j != keeper && view->GetViewportDataset(j) == data)
                view->ClearViewport(j);
        if (keeper >= 0) {
            // The pinned viewport keeps its image and its control now owns the dataset.
            view->SetControlStat(keeper, 0);
        } else {
            DeleteDataset(data);
        }
        data = nullptr;
    }
    delete cache;
    gSeriesDatasetCache = nullptr;
    // A series is most of the process's memory: it goes back to the system, not only to the heap.
    ReleaseFreedPixelBlocks();
    if (view)
        view->EndWait();
}

void FreeSeriesFileList() {
    delete gSeriesFileList;
    gSeriesFileList = nullptr;
}
