#pragma once
// The class library's data source of a drag: global memory blocks by clipboard format, cached until the
// source is emptied, and the drag that offers them.
#include <vector>

#include "platform/com/oleidl.h"
#include "platform/platform_api.h"

class PLATFORM_API COleDataSource {
public:
    COleDataSource() = default;
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The source takes the block: it frees it when emptied. A block of the same format replaces the older.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL memory);
    // The drag of the cached data (OleDragBlocks): the effect of the drop, DROPEFFECT_NONE when none took it.
    DROPEFFECT DoDragDrop(DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          const RECT* startRect = nullptr);
    // Frees the cached blocks.
    void Empty();

private:
    struct Cached {
        CLIPFORMAT format;
        HGLOBAL memory;
    };
    std::vector<Cached> m_cached;
};
