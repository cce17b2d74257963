/*
 * Owns global memory blocks, one per clipboard format, and copies their bytes into a separate list
 * for each drag, so the cache outlives the drag.
 */
#include "platform/mfc/COleDataSource.h"

COleDataSource::~COleDataSource() {
    Empty();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL memory) {
    if (!memory)
        return;
    for (Cached& c : m_cached)
        if (c.format == format) {
            ::GlobalFree(c.memory);
            c.memory = memory;
            return;
        }
    m_cached.push_back({format, memory});
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD allowed, const RECT*) {
    platform::DragBlocks blocks;
    for (const Cached& c : m_cached) {
        const SIZE_T size = ::GlobalSize(c.memory);
        const char* bytes = static_cast<const char*>(::GlobalLock(c.memory));
        // A block that cannot be locked is left out, and the others are still offered.
        if (!bytes)
            continue;
        // The explicit size keeps zero bytes within the data.
        blocks.emplace_back(c.format, std::string(bytes, size));
        ::GlobalUnlock(c.memory);
    }
    return blocks.empty() ? DROPEFFECT_NONE : OleDragBlocks(blocks, allowed);
}

void COleDataSource::Empty() {
    for (const Cached& c : m_cached)
        ::GlobalFree(c.memory);
    m_cached.clear();
}
