// The up-down control (two arrow buttons stepping a position, shown in a buddy window) and the tab
// control (a row of tabs over a page frame), on Qt's tool buttons and tab bar.
#include <QFrame>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

#include "platform/ui/detail/control_class.h"
#include "platform/ui/input.h"

namespace winui::controls {

namespace {

// ---- Up-down ----

class UpDownWidget final : public QWidget {
public:
    // The handle is kept because styles, notifications and liveness checks all go through the
    // window, not through this widget.
    UpDownWidget(HWND hwnd, QWidget* parent, bool horizontal) : QWidget(parent), m_hwnd(hwnd), m_horizontal(horizontal) {
        m_up = new QToolButton(this);
        m_down = new QToolButton(this);
        m_up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        m_down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {m_up, m_down}) {
            // A held arrow keeps emitting clicked, so each repeat runs a full Step and can be
            // refused by the parent on its own.
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
        }
        // +1 stands for the up or right arrow, not for a growing position; Step derives the sign
        // from the order of the range.
        QObject::connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
        QObject::connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
        setFocusPolicy(Qt::NoFocus);
    }

    // m_min may exceed m_max. That order is kept, since Step reads its direction from it, so code
    // that needs real bounds sorts the two first.
    int m_min = 100; // Windows' default range runs from 100 down to 0
    int m_max = 0;
    int m_pos = 0;
    HWND m_buddy = nullptr;

    // Commas go in from the right, and the sign is not counted as a digit. 1234567 has 7
    // characters, so i = 1 and i = 4 each get a comma: 1,234,567. In -123456, i = 1 would also
    // match, but first is 1 there, which gives -123,456 and not -,123,456.
    void ShowInBuddy() {
        if (m_buddy && (StyleOf(m_hwnd) & UDS_SETBUDDYINT)) {
            const std::string digits = std::to_string(m_pos);
            const bool grouped = !(StyleOf(m_hwnd) & UDS_NOTHOUSANDS);
            std::string text;
            const std::size_t first = m_pos < 0 ? 1 : 0;
            for (std::size_t i = 0; i < digits.size(); ++i) {
                if (grouped && i > first && (digits.size() - i) % 3 == 0)
                    text += ',';
                text += digits[i];
            }
            SetWindowTextA(m_buddy, text.c_str());
        }
    }

    // Takes 64 bits so that a position plus a large step is limited before it is narrowed to int.
    // The bounds are sorted because std::clamp requires low <= high.
    int Clamp(std::int64_t pos) const {
        return static_cast<int>(std::clamp<std::int64_t>(pos, std::min(m_min, m_max), std::max(m_min, m_max)));
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The second button takes what the halving leaves over, so no pixel stays uncovered: a
        // width of 17 gives 8 and 9.
        if (m_horizontal) {
            m_down->setGeometry(0, 0, width() / 2, height());
            m_up->setGeometry(width() / 2, 0, width() - width() / 2, height());
        } else {
            m_up->setGeometry(0, 0, width(), height() / 2);
            m_down->setGeometry(0, height() / 2, width(), height() - height() / 2);
        }
    }

private:
    // One arrow step: the parent may refuse it (UDN_DELTAPOS), then the position moves and is told.
    void Step(int direction) {
        // The up arrow moves toward m_max, wherever that lies. In the default range of 100 down to
        // 0 it gives a delta of -1, in a range of 0 to 10 it gives +1.
        const int delta = m_max >= m_min ? direction : -direction;
        NMUPDOWN nm{};
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = m_pos;
        nm.iDelta = delta;
        // The parent may destroy the control while it handles the notification. The local copy
        // lets IsWindow be asked without reading a member.
        const HWND hwnd = m_hwnd;
        if (NotifyParent(hwnd, nm.hdr) || !IsWindow(hwnd))
            return;
        // The step is read back from nm, not from delta, so a parent that changed iDelta in its
        // handler gets its own step size.
        std::int64_t next = std::int64_t{m_pos} + nm.iDelta;
        const int low = std::min(m_min, m_max);
        const int high = std::max(m_min, m_max);
        // Wrapping jumps to the opposite end and drops the excess: in 0 to 10, a step of 5 from 9
        // makes 14 and lands on 0, not on 3.
        if ((StyleOf(hwnd) & UDS_WRAP) && (next < low || next > high))
            next = next < low ? high : low;
        const int old = m_pos;
        m_pos = Clamp(next);
        // At an end of the range without UDS_WRAP nothing moves, so no scroll message is sent.
        if (m_pos == old)
            return;
        // The buddy is written before the parent is told, so a scroll handler that reads the
        // buddy's text finds the new number.
        ShowInBuddy();
        NotifyScroll(hwnd, !m_horizontal, SB_THUMBPOSITION, m_pos);
        // The first scroll message may also have ended the window, hence the second check.
        if (IsWindow(hwnd))
            NotifyScroll(hwnd, !m_horizontal, SB_ENDSCROLL, m_pos);
    }

    HWND m_hwnd;
    // Fixed at creation from UDS_HORZ; a later style change does not turn the arrows.
    bool m_horizontal;
    QToolButton* m_up;
    QToolButton* m_down;
};

// Puts the up-down beside its buddy (UDS_ALIGNRIGHT / UDS_ALIGNLEFT), narrowing the buddy.
void Align(HWND hwnd, HWND buddy) {
    const DWORD style = StyleOf(hwnd);
    if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    RECT own, rect;
    GetWindowRect(hwnd, &own);
    GetWindowRect(buddy, &rect);
    const HWND parent = GetParent(buddy);
    // Converts both corners from screen to parent coordinates, which MoveWindow expects for a
    // child window.
    MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rect), 2);
    const int width = own.right - own.left;
    const int height = rect.bottom - rect.top;
    // Right wins if both styles are set. A buddy from 10 to 110 with an up-down 16 wide becomes 84
    // wide, and the up-down starts at 94, so the pair fills the buddy's old place.
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left - width), height, TRUE);
        MoveWindow(hwnd, rect.right - width, rect.top, width, height, TRUE);
    } else {
        MoveWindow(buddy, rect.left + width, rect.top, std::max<LONG>(0, rect.right - rect.left - width), height, TRUE);
        MoveWindow(hwnd, rect.left, rect.top, width, height, TRUE);
    }
}

QWidget* MakeUpDown(HWND hwnd, QWidget* host, DWORD style, const char*) {
    return new UpDownWidget(hwnd, host, (style & UDS_HORZ) != 0);
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* spin = WidgetAs<UpDownWidget>(hwnd);
    if (!spin)
        return DefControlProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        // Sent through UDM_SETBUDDY so that alignment and first text come out as with a buddy set
        // by hand. With no previous sibling the buddy stays null.
        if (StyleOf(hwnd) & UDS_AUTOBUDDY) // the window made just before it
            UpDownProc(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetWindow(hwnd, GW_HWNDPREV)), 0);
        return DefControlProc(hwnd, msg, wParam, lParam);
    case UDM_SETRANGE:
    case UDM_SETRANGE32:
        // The 16-bit form packs the maximum in the low word and the minimum in the high word. The
        // casts to short keep negative ends: 0xFFFF becomes -1.
        spin->m_min = msg == UDM_SETRANGE ? static_cast<short>(HIWORD(lParam)) : static_cast<int>(wParam);
        spin->m_max = msg == UDM_SETRANGE ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
        // Keeps m_pos inside the range: 50 becomes 10 when the range shrinks to 0 to 10.
        spin->m_pos = spin->Clamp(spin->m_pos);
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(static_cast<WORD>(spin->m_max), static_cast<WORD>(spin->m_min));
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<LPINT>(wParam) = spin->m_min;
        if (lParam)
            *reinterpret_cast<LPINT>(lParam) = spin->m_max;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = spin->m_pos;
        // A position set by message is clamped and shown, but the parent is not notified; that
        // happens only in Step.
        spin->m_pos = spin->Clamp(msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
        spin->ShowInBuddy();
        // The 16-bit form returns the old position as an unsigned word, so -1 comes back as 65535
        // and the caller has to cast it to short.
        return msg == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(old)) : old;
    }
    case UDM_GETPOS:
        return static_cast<LRESULT>(static_cast<WORD>(spin->m_pos));
    case UDM_GETPOS32:
        // The BOOL is an error flag; m_pos can always be read, so it is cleared.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = FALSE;
        return spin->m_pos;
    case UDM_SETBUDDY: {
        const HWND old = spin->m_buddy;
        const auto buddy = reinterpret_cast<HWND>(wParam);
        // A handle that names no window detaches the buddy; Align and ShowInBuddy both do nothing
        // on null.
        spin->m_buddy = IsWindow(buddy) ? buddy : nullptr;
        Align(hwnd, spin->m_buddy);
        spin->ShowInBuddy();
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(spin->m_buddy);
    default:
        return DefControlProc(hwnd, msg, wParam, lParam);
    }
}

// ---- Tab control ----

class TabWidget final : public QWidget {
public:
    explicit TabWidget(QWidget* parent) : QWidget(parent) {
        m_bar = new QTabBar(this);
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        m_page = new QFrame(this);
        m_page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        // Layout lets the frame reach one pixel under the tabs, so the frame must lie behind the
        // bar.
        m_page->lower();
        setFocusProxy(m_bar);
        setFocusPolicy(Qt::TabFocus);
    }
    // Holds the whole tab state: texts, the current index and, as tab data, each item's lParam.
    QTabBar* m_bar;

    // The page area below the tabs, in client coordinates.
    RECT Page() const {
        // Uses the size hint, not the present height, so the answer does not depend on Layout
        // having run.
        const int top = m_bar->sizeHint().height();
        return RECT{0, top, width(), height()};
    }

    // Places the tabs and the page frame; the tabs keep their natural height.
    void Layout() {
        const RECT page = Page();
        m_bar->setGeometry(0, 0, width(), page.top);
        // With tabs 24 high the frame starts at 23 and is one pixel taller, so its bottom edge
        // still meets the widget's.
        m_page->setGeometry(0, page.top - 1, width(), height() - page.top + 1);
    }

protected:
    void resizeEvent(QResizeEvent*) override { Layout(); }

private:
    QFrame* m_page;
};

QWidget* MakeTab(HWND hwnd, QWidget* host, DWORD, const char*) {
    auto* tabs = new TabWidget(host);
    // Reports selection changes that Qt makes itself; TabProc blocks this signal while it carries
    // out TCM_ messages.
    QObject::connect(tabs->m_bar, &QTabBar::currentChanged, tabs, [hwnd] {
        NMHDR nm{};
        nm.code = TCN_SELCHANGE;
        NotifyParent(hwnd, nm);
    });
    return tabs;
}

// Whether the parent lets the selection move away from the current tab.
bool SelectionMayChange(HWND hwnd) {
    NMHDR nm{};
    nm.code = TCN_SELCHANGING;
    // A nonzero answer refuses the change. A window destroyed by the handler counts as a refusal
    // too, so the callers stop there.
    return NotifyParent(hwnd, nm) == 0 && IsWindow(hwnd);
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* tabs = WidgetAs<TabWidget>(hwnd);
    if (!tabs)
        return DefControlProc(hwnd, msg, wParam, lParam);
    QTabBar* bar = tabs->m_bar;
    // Adding a tab or changing its text need not cause a resizeEvent, so the geometry is renewed
    // before hit tests and rectangles rely on it.
    tabs->Layout();
    const int count = bar->count();
    // Read once for the messages whose wParam is an index; the others ignore it. Going through
    // INT_PTR keeps -1 negative.
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const bool valid = index >= 0 && index < count;
    switch (msg) {
    case WM_LBUTTONDOWN: {
        // The user's choice of another tab is asked of the parent first.
        const QPoint at = bar->mapFrom(tabs, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        const int hit = bar->tabAt(at);
        // A click beside the tabs (-1) or on the current tab changes nothing, so the parent is not
        // asked.
        if (hit >= 0 && hit != bar->currentIndex() && !SelectionMayChange(hwnd))
            return 0;
        return DefControlProc(hwnd, msg, wParam, lParam);
    }
    case WM_KEYDOWN:
        if ((wParam == VK_LEFT || wParam == VK_RIGHT) && count > 1 && !SelectionMayChange(hwnd))
            return 0;
        return DefControlProc(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    // TCM_ADJUSTRECT is the highest message handled below; a higher one would need this bound
    // raised.
    if (msg < TCM_FIRST || msg > TCM_ADJUSTRECT)
        return DefControlProc(hwnd, msg, wParam, lParam);
    // Changes made by message must not send TCN_SELCHANGE. The blocker comes after the default
    // paths above, where the user's own changes still have to be reported.
    const QSignalBlocker quiet(bar);
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_INSERTITEM: {
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (!item || index < 0)
            return -1;
        // Read before the insertion, because QTabBar may select a first tab by itself.
        const int before = bar->currentIndex();
        // An index past the end appends: 99 with three tabs inserts at 3, and 3 is returned.
        const int at = bar->insertTab(std::min(index, count),
                                      ToQt((item->mask & TCIF_TEXT) && item->pszText ? item->pszText : ""));
        bar->setTabData(at, QVariant::fromValue(static_cast<qlonglong>((item->mask & TCIF_PARAM) ? item->lParam : 0)));
        if (before < 0)
            bar->setCurrentIndex(0); // the first tab is selected, as on Windows
        return at;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEMA*>(lParam);
        if (!item || !valid)
            return FALSE;
        // Only the fields named in mask are written; the rest of the tab stays as it was.
        if (msg == TCM_SETITEM) {
            if ((item->mask & TCIF_TEXT) && item->pszText)
                bar->setTabText(index, ToQt(item->pszText));
            if (item->mask & TCIF_PARAM)
                bar->setTabData(index, QVariant::fromValue(static_cast<qlonglong>(item->lParam)));
            return TRUE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
            CopyOut(FromQt(bar->tabText(index)), item->pszText, static_cast<std::size_t>(item->cchTextMax));
        if (item->mask & TCIF_PARAM)
            item->lParam = static_cast<LPARAM>(bar->tabData(index).toLongLong());
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (!valid)
            return FALSE;
        bar->removeTab(index);
        return TRUE;
    case TCM_DELETEALLITEMS:
        while (bar->count() > 0)
            bar->removeTab(0);
        return TRUE;
    case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<LPRECT>(lParam);
        if (!rect || !valid)
            return FALSE;
        // tabRect is relative to the bar, hence the shift. RECT's right and bottom are exclusive
        // while QRect::right() is inclusive, so they are built from the width and height: left 0
        // and width 50 give 50, not 49.
        const QRect r = bar->tabRect(index).translated(bar->pos());
        *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return TRUE;
    }
    case TCM_GETCURSEL:
        return bar->currentIndex();
    case TCM_SETCURSEL: {
        const int old = bar->currentIndex();
        if (!valid)
            return -1;
        bar->setCurrentIndex(index);
        return old;
    }
    case TCM_ADJUSTRECT: {
        // wParam FALSE: the display area of a window rectangle; TRUE: the window rectangle of a display area.
        auto* rect = reinterpret_cast<LPRECT>(lParam);
        if (!rect)
            return 0;
        const RECT page = tabs->Page();
        // The two directions undo each other. With tabs 24 high, the window rectangle 0,0,200,100
        // gives the display area 2,26,198,98, and TRUE turns that back.
        const int border = 2;
        if (wParam) {
            rect->left -= border;
            rect->right += border;
            rect->top -= page.top + border;
            rect->bottom += border;
        } else {
            rect->left += border;
            rect->right -= border;
            rect->top += page.top + border;
            rect->bottom -= border;
        }
        return 0;
    }
    default:
        return 0;
    }
}

const ControlClassRegistrar kUpDown{{UPDOWN_CLASSA, UpDownProc, MakeUpDown, 0, 0}};
// CS_DBLCLKS lets the tab window receive double-click messages.
const ControlClassRegistrar kTab{{WC_TABCONTROLA, TabProc, MakeTab, CS_DBLCLKS, 0}};

} // namespace

} // namespace winui::controls
