// The class library's control wrappers: an owner-drawn CButton drawing itself through the parent's
// WM_DRAWITEM, a subclassed CEdit seeing characters before the control, ON_WM_DRAWITEM rows in the parent,
// and ON_CONTROL_REFLECT in the control's own map.
#include <string>
#include <vector>

#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CEdit.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Drawing, click and parent handlers all append here, so the order of the entries shows which of
// them ran first. SetUp empties it, since it outlives each test.
std::vector<std::string> g_log;

class CGreenButton : public CButton {
public:
    // The brush belongs to this call: it is created, used for one fill and deleted, so repeated
    // paints leak no GDI object.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        const HBRUSH brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 128, 0) : RGB(0, 255, 0));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        // ODS_SELECTED is 1, so the mask leaves 0 or 1. A repaint that only adds the focus state
        // still logs "draw 0".
        g_log.push_back("draw " + std::to_string(dis->itemState & ODS_SELECTED));
    }

protected:
    afx_msg void OnClicked() { g_log.push_back("reflected click"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGreenButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CDigitsEdit : public CEdit {
protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
        // Any character that is not a digit, backspace included, ends here, because the base call
        // is what hands it on to the control.
        if (nChar >= '0' && nChar <= '9')
            CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDigitsEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

// A parent that draws its owner-drawn children itself.
class CDrawingParent : public CWnd {
protected:
    // CWnd::OnDrawItem is not called, so handling stops at this row and the button stays black.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
        g_log.push_back("parent draws " + std::to_string(id));
        FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawingParent, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class UiControlWrappers : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_log.clear();
        m_parent = Keep(MakeTop(60, 60, 240, 160, WS_OVERLAPPED | WS_VISIBLE));
    }
    HWND m_parent = nullptr;
};

TEST_F(UiControlWrappers, OwnerDrawnCButtonDrawsItselfAndHearsItsOwnClick) {
    // Reflection needs a parent of the class library.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CGreenButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &parent, 12));
    PumpPending();
    // The button is 80 x 30, which puts (40, 15) at its centre.
    EXPECT_EQ(GrabPixel(button, 40, 15), RGB(0, 255, 0));
    MousePress(button, POINT{40, 15});
    PumpPending();
    EXPECT_EQ(GrabPixel(button, 40, 15), RGB(0, 128, 0));
    MouseRelease(button, POINT{40, 15});
    PumpPending();
    // Painted, focused by the press, pushed, released and drawn before the click is told.
    EXPECT_EQ((std::vector<std::string>{"draw 0", "draw 0", "draw 1", "draw 0", "reflected click"}),
              g_log);
    // Destroying the parent window also destroys its child, while both wrapper objects are still
    // in scope.
    parent.DestroyWindow();
}

TEST_F(UiControlWrappers, SubclassedEditDropsWhatItsOnCharRefuses) {
    // The 5 passed as the menu handle is the child's id, by which SubclassDlgItem finds it below.
    const HWND raw = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 24, m_parent,
                                     reinterpret_cast<HMENU>(5), nullptr, nullptr);
    CDigitsEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(5, CWnd::FromHandle(m_parent)));
    edit.SetFocus();
    // The virtual key of a letter is its upper-case code, so 'b' is sent as key 'B' with character
    // 'b'. OnChar drops it, and "1b2" leaves "12".
    for (char c : std::string("1b2"))
        KeyClick(raw, std::toupper(c), c);
    PumpPending();
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "12");
    edit.DestroyWindow();
}

TEST_F(UiControlWrappers, ParentOnDrawItemRowComesBeforeTheControlsOwnDrawing) {
    CDrawingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CGreenButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &parent, 3));
    PumpPending();
    // Black can only come from the parent's handler, since the button's own DrawItem fills with
    // green.
    EXPECT_EQ(GrabPixel(button, 40, 15), RGB(0, 0, 0));
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "parent draws 3");
    parent.DestroyWindow();
}

} // namespace
} // namespace uitest
