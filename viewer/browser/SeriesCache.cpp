#include "viewer/browser/SeriesCache.h"

#include <algorithm>
#include <cstdio>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/LoadDicomImage.h"
#include "viewer/browser/SeriesView.h"

SeriesFileList* gSeriesFileList = nullptr;
SeriesDatasetCache* gSeriesDatasetCache = nullptr;
int gNonDicomMode = 0;
std::mutex gReaderLock;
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
    DcmData*& slot = cache->slots[file];
    // The slot is read into from empty: a dataset already there may be on screen.
    DcmData* fresh = nullptr;
    if (!cache->reader(list->paths[file].c_str(), &fresh)) {
        DeleteDataset(fresh);
        char line[600];
        std::snprintf(line, sizeof line, "%s%s", logPrefix, list->paths[file].c_str());
        gLogFile.LOG_fn_Write(line);
        list->failed[file] = 1;
        return 0;
    }
    list->failed[file] = 0;
    if (slot && slot != fresh)
        DeleteDataset(slot); // an unloaded file's slot is empty; a stray dataset would leak
    slot = fresh;
    list->loaded[file] = 1;
    return 1;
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
    if (view)
        view->EndWait();
}

void FreeSeriesFileList() {
    delete gSeriesFileList;
    gSeriesFileList = nullptr;
}
