// libFuzzer target for the stored-annotation record parser: any bytes, split at '@' as a record's value is
// split into its fields, build one object or nothing. An object built has its points within what an image
// can hold, and its layer draws it on a small canvas at the zooms a viewport uses without a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CDC.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzzsupport::Require;

constexpr double kImageBound = 65535;

bool Within(const CDoublePoint& p) {
    return p.x >= -kImageBound && p.x <= kImageBound && p.y >= -kImageBound && p.y <= kImageBound;
}

// type, points, text, font height, colour, pen width, frame, local-zoom factors, measure flag.
std::vector<std::string> Fields(std::string_view value) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() < 8) {
        const std::size_t end = value.find('@', at);
        fields.emplace_back(
            value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    if (fields.size() == 8 && at <= value.size())
        fields.emplace_back(value.substr(at));
    fields.resize(9);
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> f = Fields(bytes.substr(0, bytes.find('$')));
    CDrawManager layer;
    const int built =
        layer.AddFromRecord(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(),
                            f[5].c_str(), f[6].c_str(), f[7].c_str(), f[8].c_str());
    Require(built == 0 || built == 1);
    Require((built == 1) == !layer.GetObjects().empty());
    for (const CDrawObj* o : layer.GetObjects())
        Require(Within(o->m_pt1) && Within(o->m_pt2) && Within(o->m_pt3) && Within(o->m_pt4) &&
                Within(CDoublePoint(o->m_rect.left, o->m_rect.top)) &&
                Within(CDoublePoint(o->m_rect.right, o->m_rect.bottom)) && o->m_nPenWidth >= 0 &&
                o->m_nPenWidth <= 1024);
    if (!built)
        return 0;

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
    Require(dc && bitmap);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (float zoom : {0.25f, 1.0f, 16.0f}) {
        layer.SetViewTransform(CRect(0, 0, 32, 32), -3, 5, zoom);
        CDC wrapped;
        wrapped.Attach(dc);
        layer.Draw(&wrapped, 1);
        wrapped.Detach();
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
