// The controls that hold a position in a range: the "ScrollBar" class, the trackbar (slider) and the
// progress bar, on QScrollBar, QSlider and QProgressBar. A scroll bar leaves its position to the program
// (the user's action is only told, as WM_HSCROLL/WM_VSCROLL); a trackbar moves itself first and then tells.
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdint>

#include "platform/ui/detail/control_class.h"
#include "platform/ui/input.h"

namespace winui::controls {

namespace {

// Windows' codes for Qt's slider actions (the same numbers serve SB_ and TB_ codes); -1 for none.
int CodeOf(int action) {
    // Add actions map to the DOWN codes and Sub to the UP codes for either orientation, because
    // Windows gives SB_LINERIGHT and SB_LINEDOWN the same number. Callers test for a negative
    // result before they cast the code to UINT.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

// ---- ScrollBar ----

class ScrollBarWidget final : public QScrollBar {
public:
    ScrollBarWidget(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent) {}
    // The range as the program gave it, with m_max inclusive. Qt's own maximum is lower once a
    // page is set, so SBM_GETRANGE must answer from these fields and not from maximum().
    int m_min = 0;
    int m_max = 100;
    UINT m_page = 0;
    // The position the program last set, after clamping. Qt's slider position can differ from it
    // while the user acts, and Apply() brings the two together again.
    int m_pos = 0;

    // Shows the state; the position is clamped to [min, max - page + 1].
    void Apply() {
        // A range of 0 to 100 with a page of 10 gives a top of 91, so the last page ends exactly
        // at 100. The sum is done in 64 bits because a large page or a range near the int limits
        // would overflow. The outer max keeps top at or above m_min, even for a reversed range or
        // an oversized page, which std::clamp needs.
        const std::int64_t top = std::max<std::int64_t>(m_min, std::int64_t{m_max} - std::max<std::int64_t>(std::int64_t{m_page} - 1, 0));
        m_pos = static_cast<int>(std::clamp<std::int64_t>(m_pos, m_min, top));
        // Qt would otherwise emit its change signals for a move the program made itself.
        const QSignalBlocker quiet(this);
        setRange(m_min, static_cast<int>(top));
        // A page of 0 means none was set; Qt still gets a step of 1, while m_page keeps the 0 for
        // SBM_GETSCROLLINFO.
        setPageStep(static_cast<int>(std::max<UINT>(1, m_page)));
        setValue(m_pos);
        setSliderPosition(m_pos);
    }
};

QWidget* MakeScrollBar(HWND hwnd, QWidget* host, DWORD style, const char*) {
    const bool vertical = (style & SBS_VERT) != 0;
    auto* bar = new ScrollBarWidget(vertical ? Qt::Vertical : Qt::Horizontal, host);
    // Without tracking, Qt's value does not follow the thumb while it is being dragged.
    bar->setTracking(false);
    bar->Apply();
    // Qt emits this signal after it has moved the slider position but before it updates the value,
    // so the handler can still take the move back. With the bar as context object, the connection
    // ends when the bar is destroyed.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd, bar, vertical](int action) {
        const int code = CodeOf(action);
        if (code < 0)
            return;
        const int track = bar->sliderPosition();
        // With m_pos at 40, a line down has already put the slider at 41; this puts it back to 40
        // before the program is told, and the program may then send SBM_SETPOS with 41.
        if (code != SB_THUMBTRACK)
            bar->setSliderPosition(bar->m_pos); // Qt's own step is undone: the program moves the bar
        // The program's handler may destroy the control while it is being notified, so the bar is
        // tested again after each notification before it is used.
        QPointer<ScrollBarWidget> alive(bar);
        NotifyScroll(hwnd, vertical, static_cast<UINT>(code), code == SB_THUMBTRACK ? track : 0);
        if (alive && code != SB_THUMBTRACK)
            NotifyScroll(hwnd, vertical, SB_ENDSCROLL, 0);
        // Shows m_pos again, which is the new position if the program set one during the
        // notification and the old one if it did not.
        if (alive && code != SB_THUMBTRACK)
            bar->Apply();
    });
    // The released position travels in the message only. Unless the program stores it with
    // SBM_SETPOS or SBM_SETSCROLLINFO, the final Apply() sends the thumb back to m_pos.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd, bar, vertical] {
        const int track = bar->sliderPosition();
        QPointer<ScrollBarWidget> alive(bar);
        NotifyScroll(hwnd, vertical, SB_THUMBPOSITION, track);
        if (alive)
            NotifyScroll(hwnd, vertical, SB_ENDSCROLL, 0);
        if (alive)
            bar->Apply();
    });
    return bar;
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* bar = WidgetAs<ScrollBarWidget>(hwnd);
    if (!bar)
        return DefControlProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    // The setters share one pattern: change the fields, then call Apply(), which clamps m_pos and
    // updates Qt. The old position is read first because Apply() may change it.
    case SBM_SETPOS: {
        const int old = bar->m_pos;
        bar->m_pos = static_cast<int>(wParam);
        bar->Apply();
        return old;
    }
    case SBM_GETPOS:
        return bar->m_pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // A narrower range can move the position: at 80, a new range of 0 to 50 without a page
        // leaves m_pos at 50, and the message returns 80.
        const int old = bar->m_pos;
        bar->m_min = static_cast<int>(wParam);
        bar->m_max = static_cast<int>(lParam);
        bar->Apply();
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<LPINT>(wParam) = bar->m_min;
        if (lParam)
            *reinterpret_cast<LPINT>(lParam) = bar->m_max;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<LPCSCROLLINFO>(lParam);
        if (!info)
            return bar->m_pos;
        // Fields not named in fMask keep their values. The new range, page and position are stored
        // before the single Apply(), so the position is clamped against the new limits: range 0 to
        // 99, page 10 and position 95 give 90, which is also the result returned.
        if (info->fMask & SIF_RANGE) {
            bar->m_min = info->nMin;
            bar->m_max = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            bar->m_page = info->nPage;
        if (info->fMask & SIF_POS)
            bar->m_pos = info->nPos;
        bar->Apply();
        return bar->m_pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<LPSCROLLINFO>(lParam);
        if (!info)
            return FALSE;
        if (info->fMask & SIF_RANGE) {
            info->nMin = bar->m_min;
            info->nMax = bar->m_max;
        }
        if (info->fMask & SIF_PAGE)
            info->nPage = bar->m_page;
        if (info->fMask & SIF_POS)
            info->nPos = bar->m_pos;
        // The track position comes from Qt's slider, so it can be ahead of m_pos while the thumb
        // is held.
        if (info->fMask & SIF_TRACKPOS)
            info->nTrackPos = bar->sliderPosition();
        return TRUE;
    }
    default:
        return DefControlProc(hwnd, msg, wParam, lParam);
    }
}

// ---- Trackbar ----

class SliderWidget final : public QSlider {
public:
    using QSlider::QSlider;

    // The track or the thumb as the style draws them, in the control's client coordinates.
    RECT Part(QStyle::SubControl part) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The style answers in the slider's own coordinates; adding pos() turns them into those of
        // its parent widget.
        const QRect r = style()->subControlRect(QStyle::CC_Slider, &option, part, this).translated(pos());
        // QRect's right() and bottom() name the last pixel inside, while a RECT ends one past it:
        // a part at x 4 with width 10 has right() 13 and needs 14.
        return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
};

QWidget* MakeTrackbar(HWND hwnd, QWidget* host, DWORD style, const char*) {
    const bool vertical = (style & TBS_VERT) != 0;
    auto* slider = new SliderWidget(vertical ? Qt::Vertical : Qt::Horizontal, host);
    slider->setInvertedAppearance(vertical); // the minimum at the top, as on Windows
    slider->setAutoFillBackground(true);
    slider->setRange(0, 100);
    slider->setPageStep(20); // Windows' default page: a fifth of the default range
    slider->setSingleStep(1);
    // The order decides when several style bits are set: TBS_NOTICKS wins over TBS_BOTH, and that
    // over TBS_TOP. TBS_BOTTOM is zero and cannot be tested, so it is the last branch. On a
    // vertical slider Qt reads above and below as left and right.
    if (style & TBS_NOTICKS)
        slider->setTickPosition(QSlider::NoTicks);
    else if (style & TBS_BOTH)
        slider->setTickPosition(QSlider::TicksBothSides);
    else if (style & TBS_TOP)
        slider->setTickPosition(QSlider::TicksAbove);
    else
        slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [hwnd, slider, vertical](int action) {
        const int code = CodeOf(action);
        if (code < 0)
            return;
        // The trackbar moves first, so the parent reads the new position.
        {
            // Qt has moved only the slider position at this point, and TBM_GETPOS answers with
            // value(). Without this step a parent that asks during the notification would get the
            // old position.
            const QSignalBlocker quiet(slider);
            slider->setValue(slider->sliderPosition());
        }
        QPointer<SliderWidget> alive(slider);
        // Only TB_THUMBTRACK carries the position; for the other codes the parent has to ask with
        // TBM_GETPOS.
        NotifyScroll(hwnd, vertical, static_cast<UINT>(code), code == TB_THUMBTRACK ? slider->sliderPosition() : 0);
        if (alive && code != TB_THUMBTRACK)
            NotifyScroll(hwnd, vertical, TB_ENDTRACK, 0);
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [hwnd, slider, vertical] {
        QPointer<SliderWidget> alive(slider);
        NotifyScroll(hwnd, vertical, TB_THUMBPOSITION, slider->sliderPosition());
        if (alive)
            NotifyScroll(hwnd, vertical, TB_ENDTRACK, 0);
    });
    return slider;
}

// The keys of a trackbar, as Windows has them: right and down (and Page Down, End) go toward the maximum,
// whatever the orientation. The position moves, then the parent is told; TB_ENDTRACK comes with the key up.
bool TrackbarKey(HWND hwnd, SliderWidget* slider, UINT msg, WPARAM vk) {
    const bool vertical = slider->orientation() == Qt::Vertical;
    int code = -1;
    int target = slider->value();
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        code = TB_LINEUP;
        target -= slider->singleStep();
        break;
    case VK_RIGHT:
    case VK_DOWN:
        code = TB_LINEDOWN;
        target += slider->singleStep();
        break;
    case VK_PRIOR:
        code = TB_PAGEUP;
        target -= slider->pageStep();
        break;
    case VK_NEXT:
        code = TB_PAGEDOWN;
        target += slider->pageStep();
        break;
    case VK_HOME:
        code = TB_TOP;
        target = slider->minimum();
        break;
    case VK_END:
        code = TB_BOTTOM;
        target = slider->maximum();
        break;
    default:
        return false;
    }
    // Reached only for the keys listed above, so the release of another key goes on to the default
    // handling. The target worked out for this key is not used here.
    if (msg == WM_KEYUP) {
        NotifyScroll(hwnd, vertical, TB_ENDTRACK, 0);
        return true;
    }
    {
        const QSignalBlocker quiet(slider);
        // setValue() clamps the target: at 95 with a page of 20 and a maximum of 100, the slider
        // stops at 100. The parent is told even when the position did not change.
        slider->setValue(target);
    }
    NotifyScroll(hwnd, vertical, static_cast<UINT>(code), 0);
    return true;
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* slider = WidgetAs<SliderWidget>(hwnd);
    // Keys are handled before the test on the message range, since WM_KEYDOWN and WM_KEYUP lie
    // below TBM_GETPOS and would go to the default procedure.
    if (slider && (msg == WM_KEYDOWN || msg == WM_KEYUP) && TrackbarKey(hwnd, slider, msg, wParam))
        return 0;
    if (!slider || msg < TBM_GETPOS || msg > TBM_GETCHANNELRECT)
        return DefControlProc(hwnd, msg, wParam, lParam);
    const QSignalBlocker quiet(slider);
    switch (msg) {
    case TBM_GETPOS:
        return slider->value();
    case TBM_SETPOS:
        slider->setValue(static_cast<int>(lParam)); // clamped to the range
        return 0;
    case TBM_SETRANGE:
        // The limits are signed 16-bit words, minimum in the low one. The cast to short restores
        // the sign, so 0xFFF6 is read as -10 and not as 65526.
        slider->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case TBM_SETRANGEMIN:
        // Qt moves the other limit when the two would cross: a minimum of 150 on a range of 0 to
        // 100 gives 150 to 150. TBM_SETRANGEMAX works the same way downwards.
        slider->setMinimum(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGEMAX:
        slider->setMaximum(static_cast<int>(lParam));
        return 0;
    case TBM_GETRANGEMIN:
        return slider->minimum();
    case TBM_GETRANGEMAX:
        return slider->maximum();
    case TBM_SETTICFREQ:
        // An interval of 0 would make Qt choose the tick spacing itself, hence the lower bound of
        // 1.
        slider->setTickInterval(std::max(1, static_cast<int>(wParam)));
        return 0;
    case TBM_SETPAGESIZE: {
        const int old = slider->pageStep();
        slider->setPageStep(static_cast<int>(lParam));
        return old;
    }
    case TBM_GETPAGESIZE:
        return slider->pageStep();
    case TBM_SETLINESIZE: {
        const int old = slider->singleStep();
        slider->setSingleStep(static_cast<int>(lParam));
        return old;
    }
    case TBM_GETLINESIZE:
        return slider->singleStep();
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
            *rect = slider->Part(msg == TBM_GETTHUMBRECT ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove);
        return 0;
    default:
        return 0;
    }
}

// ---- Progress bar ----

class ProgressWidget final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    int m_step = 10;
    int m_pos = 0; // kept apart: Qt resets a value outside the range
};

QWidget* MakeProgress(HWND, QWidget* host, DWORD style, const char*) {
    auto* bar = new ProgressWidget(host);
    bar->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    // A new QProgressBar starts below its minimum, as if reset; this makes it agree with m_pos.
    bar->setValue(0);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

// Sets the position within the range; the previous one.
int MoveTo(ProgressWidget* bar, std::int64_t pos) {
    // QProgressBar ignores a value outside its range, so the position is clamped before Qt sees
    // it. The 64-bit parameter lets callers pass a sum that would not fit an int.
    const int old = bar->m_pos;
    bar->m_pos = static_cast<int>(std::clamp<std::int64_t>(pos, bar->minimum(), bar->maximum()));
    bar->setValue(bar->m_pos);
    return old;
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* bar = WidgetAs<ProgressWidget>(hwnd);
    if (!bar)
        return DefControlProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // The previous limits are packed into 16 bits each, for PBM_SETRANGE32 as well: an old
        // maximum of 70000 comes back as 4464.
        const LRESULT old = MAKELRESULT(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
        int low = msg == PBM_SETRANGE ? static_cast<int>(LOWORD(lParam)) : static_cast<int>(wParam);
        int high = msg == PBM_SETRANGE ? static_cast<int>(HIWORD(lParam)) : static_cast<int>(lParam);
        // Reversed limits are swapped, which keeps the lower bound first for the clamp in
        // MoveTo().
        if (high < low)
            std::swap(low, high);
        bar->setRange(low, high);
        // The new range may have reset Qt's value, so it is set again from m_pos, clamped to the
        // new limits: 80 becomes 50 in a range of 0 to 50.
        MoveTo(bar, bar->m_pos);
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* range = reinterpret_cast<PPBRANGE>(lParam)) {
            range->iLow = bar->minimum();
            range->iHigh = bar->maximum();
        }
        return wParam ? bar->minimum() : bar->maximum();
    }
    case PBM_SETPOS:
        return MoveTo(bar, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        // The delta is signed, and unlike PBM_STEPIT this stops at the ends of the range instead
        // of wrapping.
        return MoveTo(bar, std::int64_t{bar->m_pos} + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        const int old = bar->m_step;
        bar->m_step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        // Past the end, the bar starts again from the beginning.
        std::int64_t next = std::int64_t{bar->m_pos} + bar->m_step;
        const std::int64_t span = std::int64_t{bar->maximum()} - bar->minimum();
        // In a range of 0 to 100, a step of 10 from 95 reaches 105 and wraps to 5. Landing exactly
        // on 100 does not wrap. A negative step wraps the other way: -10 from 5 gives -5 and ends
        // at 95. With a span of 0 there is nothing to divide by, and MoveTo() just clamps.
        if (span > 0 && next > bar->maximum())
            next = bar->minimum() + (next - bar->maximum()) % span;
        else if (span > 0 && next < bar->minimum())
            next = bar->maximum() - (bar->minimum() - next) % span;
        return MoveTo(bar, next);
    }
    case PBM_GETPOS:
        return bar->m_pos;
    default:
        return DefControlProc(hwnd, msg, wParam, lParam);
    }
}

// Each entry ties a class name to its window procedure and the function that makes its widget. The
// type that function creates must match the one the procedure asks for with WidgetAs.
const ControlClassRegistrar kScrollBar{{WC_SCROLLBARA, ScrollBarProc, MakeScrollBar, CS_DBLCLKS, WM_CTLCOLORSCROLLBAR}};
const ControlClassRegistrar kTrackbar{{TRACKBAR_CLASSA, TrackbarProc, MakeTrackbar, 0, WM_CTLCOLORSTATIC}};
const ControlClassRegistrar kProgress{{PROGRESS_CLASSA, ProgressProc, MakeProgress, 0, 0}};

} // namespace

} // namespace winui::controls
