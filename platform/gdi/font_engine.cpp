#include "platform/gdi/detail/font_engine.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/gdi/detail/qt_runtime.h"
#include "platform/win32/codepage.h"

namespace wingdi {

namespace {

constexpr int kMaxPixels = 2048;
constexpr int kDefaultCell = 16;

struct FaceMapping {
    const char* windowsFace;
    const char* family;
};

// Liberation faces are metric-compatible with the Windows faces they stand for; the interface faces of
// Windows have no such twin, and Liberation Sans is the sans-serif we are sure to have.
constexpr FaceMapping kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
};

std::uint64_t NextFontId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

QString FromCp1252(std::string_view text) {
    const std::string utf8 = Cp1252ToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

struct RealizedFont::Impl {
    QStringList families;
    QFont::StyleHint hint = QFont::SansSerif;
    int pixelSize = kDefaultCell;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = true;
    int stretch = 0; // 0: the face's own width
    FontMetricsData metrics;
    std::string family;
    std::uint64_t id =
        NextFontId(); // names the font in the run cache, where a freed font's address may return

    // A new QFont every time: a QFont caches per-thread engine data, so threads never share one.
    QFont Make(int size) const {
        QFont f;
        f.setFamilies(families);
        f.setStyleHint(hint, antialias ? QFont::PreferDefault : QFont::NoAntialias);
        f.setPixelSize(size);
        f.setWeight(static_cast<QFont::Weight>(weight));
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strikeOut);
        f.setKerning(false);
        f.setHintingPreference(QFont::PreferFullHinting);
        if (stretch > 0)
            f.setStretch(stretch);
        return f;
    }
    QFont Make() const { return Make(pixelSize); }
};

RealizedFont::RealizedFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
RealizedFont::~RealizedFont() = default;

const FontMetricsData& RealizedFont::Metrics() const {
    return m_impl->metrics;
}

const std::string& RealizedFont::Family() const {
    return m_impl->family;
}

namespace {

// Advances and small rendered runs of every font, by font and text: a view's texts are measured and drawn
// again at each repaint, a shadowed one six times. Kept within a budget of bytes, and started again past it.
class RunCache {
public:
    static RunCache& Get() {
        static auto* cache = new RunCache;
        return *cache;
    }
    std::optional<int> Advance(std::uint64_t font, std::string_view text) {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_advances.find(Key{font, std::string(text)});
        return found == m_advances.end() ? std::nullopt : std::optional<int>(found->second);
    }
    void KeepAdvance(std::uint64_t font, std::string_view text, int advance) {
        std::lock_guard<std::mutex> guard(m_mutex);
        Spend(text.size() + kEntryBytes);
        m_advances.emplace(Key{font, std::string(text)}, advance);
    }
    std::shared_ptr<const GlyphCoverage> Run(std::uint64_t font, std::string_view text) {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_runs.find(Key{font, std::string(text)});
        return found == m_runs.end() ? nullptr : found->second;
    }
    void KeepRun(std::uint64_t font, std::string_view text, std::shared_ptr<const GlyphCoverage> run) {
        std::lock_guard<std::mutex> guard(m_mutex);
        Spend(text.size() + run->alpha.size() + kEntryBytes);
        m_runs.emplace(Key{font, std::string(text)}, std::move(run));
    }

private:
    using Key = std::pair<std::uint64_t, std::string>;
    static constexpr std::size_t kBudget = 4 << 20;
    static constexpr std::size_t kEntryBytes = 96;

    void Spend(std::size_t bytes) {
        if (m_spent + bytes > kBudget) {
            m_advances.clear();
            m_runs.clear();
            m_spent = 0;
        }
        m_spent += bytes;
    }

    std::mutex m_mutex;
    std::map<Key, int> m_advances;
    std::map<Key, std::shared_ptr<const GlyphCoverage>> m_runs;
    std::size_t m_spent = 0;
};

// A run of at most this many pixels is rendered whole and kept.
constexpr std::int64_t kKeptRunPixels = 64 * 1024;

// The run's box relative to its origin, from what the font engine says of its ink, held to the cell widened
// by an em and the smoothing margin on every side: the box the engine gives a control character may lie
// anywhere (a TAB's lies 100,000 pixels away), and nothing of the run is drawn out there.
RECT RunBox(const RealizedFont::Impl& impl, const QFontMetrics& fm, const QString& s) {
    const int ascent = impl.metrics.ascent;
    const QRect ink = fm.boundingRect(s).adjusted(-2, -2, 2, 2); // room for smoothing beyond the outline
    const std::int64_t advance = std::max(0, fm.horizontalAdvance(s));
    const std::int64_t margin = std::int64_t{impl.pixelSize} + 2;
    const std::int64_t height = impl.metrics.height;
    const auto held = [](std::int64_t v, std::int64_t low, std::int64_t high) {
        return static_cast<LONG>(std::clamp(v, low, high));
    };
    return RECT{
        held(std::min<std::int64_t>(0, ink.left()), -margin, 0),
        held(std::min<std::int64_t>(0, std::int64_t{ascent} + ink.top()), -margin, 0),
        held(std::max<std::int64_t>(advance, std::int64_t{ink.right()} + 1), 0, advance + margin),
        held(std::max<std::int64_t>(height, std::int64_t{ascent} + ink.bottom() + 1), 0, height + margin)};
}

std::int64_t Pixels(const RECT& r) {
    return (std::int64_t{r.right} - r.left) * (std::int64_t{r.bottom} - r.top);
}

// The part of the run within part (relative to the text's origin), rendered.
std::shared_ptr<const GlyphCoverage> RenderPart(const RealizedFont::Impl& impl, const QFont& font,
                                                const QString& s, const RECT& part) {
    QImage image(part.right - part.left, part.bottom - part.top, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return nullptr;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(-part.left, impl.metrics.ascent - part.top), s);
    painter.end();
    auto out = std::make_shared<GlyphCoverage>();
    out->left = part.left;
    out->top = part.top;
    out->width = image.width();
    out->height = image.height();
    out->alpha.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height));
    for (int y = 0; y < out->height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst =
            out->alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out->width);
        for (int x = 0; x < out->width; ++x)
            dst[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    return out;
}

} // namespace

int RealizedFont::Advance(std::string_view text) const {
    if (text.empty())
        return 0;
    try {
        if (const std::optional<int> kept = RunCache::Get().Advance(m_impl->id, text))
            return *kept;
        const QFontMetrics fm(m_impl->Make());
        const int advance = fm.horizontalAdvance(FromCp1252(text));
        RunCache::Get().KeepAdvance(m_impl->id, text, advance);
        return advance;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::shared_ptr<const GlyphCoverage> RealizedFont::Render(std::string_view text, const RECT& visible) const {
    if (text.empty())
        return nullptr;
    try {
        if (std::shared_ptr<const GlyphCoverage> kept = RunCache::Get().Run(m_impl->id, text))
            return kept;
        const QString s = FromCp1252(text);
        const QFont font = m_impl->Make();
        const RECT box = RunBox(*m_impl, QFontMetrics(font), s);
        if (IsRectEmpty(&box))
            return nullptr;
        // A small run is rendered whole, so that the next draw of it, wherever the view cuts it, finds it; a
        // larger one only where it can be seen, so no picture is larger than the destination.
        if (Pixels(box) > kKeptRunPixels) {
            RECT part;
            if (!IntersectRect(&part, &box, &visible))
                return nullptr;
            return RenderPart(*m_impl, font, s, part);
        }
        std::shared_ptr<const GlyphCoverage> run = RenderPart(*m_impl, font, s, box);
        if (run)
            RunCache::Get().KeepRun(m_impl->id, text, run);
        return run;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string MapFaceName(std::string_view face) {
    for (const FaceMapping& m : kFaces)
        if (Cp1252EqualNoCase(face, m.windowsFace))
            return m.family;
    return {};
}

namespace {

// The fields of a logical font that the realization reads: two records equal in them give the same font.
struct RealizedKey {
    LONG height, width, weight;
    BYTE italic, underline, strikeOut, quality, pitchAndFamily;
    std::string face;
    auto operator<=>(const RealizedKey&) const = default;
};

RealizedKey KeyOf(const LOGFONTA& lf) {
    return {
        lf.lfHeight,  lf.lfWidth,          lf.lfWeight,
        lf.lfItalic,  lf.lfUnderline,      lf.lfStrikeOut,
        lf.lfQuality, lf.lfPitchAndFamily, std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE))};
}

std::shared_ptr<const RealizedFont> RealizeAfresh(const LOGFONTA& lf);

} // namespace

// Painting code makes its fonts anew for each drawing, and finding the installed face costs far more than
// the drawing's text: a realized font is immutable, so equal records share one, kept for the process (a
// few hundred at most; past that the cache starts again).
std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONTA& lf) {
    if (!EnsureQtGui())
        return nullptr;
    constexpr std::size_t kMaxCached = 256;
    static std::mutex lock;
    static std::map<RealizedKey, std::shared_ptr<const RealizedFont>> cache;
    RealizedKey key;
    try {
        key = KeyOf(lf);
        std::lock_guard<std::mutex> guard(lock);
        if (const auto found = cache.find(key); found != cache.end())
            return found->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::shared_ptr<const RealizedFont> font = RealizeAfresh(lf);
    if (!font)
        return nullptr;
    try {
        std::lock_guard<std::mutex> guard(lock);
        if (cache.size() >= kMaxCached)
            cache.clear();
        cache.emplace(std::move(key), font);
    } catch (const std::bad_alloc&) {
        // Uncached, the font is still good.
    }
    return font;
}

namespace {

std::shared_ptr<const RealizedFont> RealizeAfresh(const LOGFONTA& lf) {
    try {
        auto impl = std::make_unique<RealizedFont::Impl>();
        const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        const int family = lf.lfPitchAndFamily & 0xF0;
        const bool fixed = (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || family == FF_MODERN;
        const char* fallback = family == FF_ROMAN ? "Liberation Serif"
                               : fixed            ? "Liberation Mono"
                                                  : "Liberation Sans";
        impl->hint = family == FF_ROMAN ? QFont::Serif : fixed ? QFont::Monospace : QFont::SansSerif;
        const std::string mapped = MapFaceName(face);
        if (!mapped.empty())
            impl->families << QString::fromStdString(mapped);
        else if (!face.empty())
            impl->families << FromCp1252(face);
        impl->families << QString::fromLatin1(fallback);
        impl->weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
        impl->italic = lf.lfItalic != 0;
        impl->underline = lf.lfUnderline != 0;
        impl->strikeOut = lf.lfStrikeOut != 0;
        impl->antialias = lf.lfQuality != NONANTIALIASED_QUALITY;

        // Character height as asked, or the size whose cell (ascent + descent) matches the height asked.
        const std::int64_t asked = lf.lfHeight == 0 ? kDefaultCell : std::int64_t{lf.lfHeight};
        int em;
        if (asked < 0) {
            em = static_cast<int>(std::min<std::int64_t>(-asked, kMaxPixels));
        } else {
            const QFontMetricsF reference(impl->Make(256));
            const double cellPerEm = (reference.ascent() + reference.descent()) / 256.0;
            const double size = static_cast<double>(std::min<std::int64_t>(asked, kMaxPixels)) /
                                (cellPerEm > 0.1 ? cellPerEm : 1.0);
            em = static_cast<int>(std::lround(size));
        }
        impl->pixelSize = std::clamp(em, 1, kMaxPixels);

        QFontMetrics fm(impl->Make());
        if (lf.lfWidth > 0 && fm.averageCharWidth() > 0) {
            const std::int64_t stretch = std::int64_t{lf.lfWidth} * 100 / fm.averageCharWidth();
            impl->stretch = static_cast<int>(std::clamp<std::int64_t>(stretch, 1, 4000));
            fm = QFontMetrics(impl->Make());
        }
        FontMetricsData& m = impl->metrics;
        m.ascent = fm.ascent();
        m.descent = fm.descent();
        m.height = m.ascent + m.descent;
        m.em = impl->pixelSize;
        m.internalLeading = std::max(0, m.height - m.em);
        m.externalLeading = std::max(0, fm.leading());
        m.aveCharWidth = fm.averageCharWidth();
        m.maxCharWidth = fm.maxWidth();
        m.weight = impl->weight;
        const QFontInfo info(impl->Make());
        m.fixedPitch = info.fixedPitch();
        impl->family = info.family().toStdString();
        return std::make_shared<RealizedFont>(std::move(impl));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

} // namespace wingdi
