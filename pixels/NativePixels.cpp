/*
 * Obtains a dataset's native pixel memory, logging a missing element or a failed decode, and
 * bounds how many of its bytes count.
 */
#include "pixels/NativePixels.h"
#include "pixels/DcmDataPipeline.h"

#include <algorithm>
#include <cstdio>

#include "dicomlib/CLogFile.h"

CMemory* TakeNativePixelData(DcmData& data) {
    if (!data.FindElt(tags::kPixelData)) {
        gLogFile.LOG_fn_Write("erreur lors de la lecture des pixels data : pas de Pixel Data");
        return nullptr;
    }
    // Read before the call below, which gets the dataset as modifiable; a null from a native
    // source adds no log line here.
    const bool compressed = data.m_srcSyntax.IsEncapsulated() != 0;
    CMemory* native = GetNativePixelMemory(data);
    if (!native && compressed) {
        char line[160];
        std::snprintf(line, sizeof line, "compressed pixel data not decoded (%s)",
                      data.m_srcSyntax.GetUID().GetText());
        gLogFile.LOG_fn_Write(line);
    }
    return native;
}

uint64_t NativePixelBytes(const DcmData& data, const CMemory& native) {
    const uint64_t held = native.GetLength();
    const IOD* pixels = data.FindElt(tags::kPixelData);
    if (data.m_srcSyntax.IsEncapsulated() || !pixels || pixels->m_lengthAsRead == IOD::kUndefinedLength)
        return held;
    // With 1000 bytes read, 1002 held gives 1000 and 998 held gives 998.
    return std::min<uint64_t>(held, pixels->m_lengthAsRead);
}
