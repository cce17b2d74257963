/*
 * Runs the combo box that edits a text in place over the image. Create keeps the anchor and the
 * owner, and FitWidth reads both again after typed characters to stretch the window rightwards
 * from that fixed corner. The edit ends through the layer, and the text is saved while the window
 * is being destroyed, so it can still be read from the object afterwards.
 */
#include "measure/CKXEdit.h"

#include <algorithm>

#include "measure/CDrawManager.h"
#include "measure/GeometryMath.h"
#include "platform/gdi/dc.h"
#include "platform/mfc/CDC.h"

namespace {

// One list serves every editor and is not copied, so it must outlive its use here.
const std::vector<CString>* g_predefinedTexts = nullptr;

} // namespace

BEGIN_MESSAGE_MAP(CKXEdit, CComboBox)
ON_WM_CHAR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKXEdit::CKXEdit() = default;

CKXEdit::~CKXEdit() = default;

// Set this before Create, which fills the drop-down once; FitWidth measures whatever list is set
// at the time.
void CKXEdit::SetPredefinedTexts(const std::vector<CString>* texts) {
    g_predefinedTexts = texts;
}

BOOL CKXEdit::Create(const CRect& rect, CWnd* owner, CDrawManager* layer) {
    m_pLayer = layer;
    m_pOwnerWnd = owner;
    if (!CComboBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_DROPDOWN, rect, owner, 1))
        return 0;
    m_ptAnchor = CPoint(rect.left, rect.top);
    LimitText(kMaxText);
    InitStorage(50, 15000);
    if (g_predefinedTexts)
        for (const CString& text : *g_predefinedTexts)
            AddString(" " + text);
    SetWindowText("");
    return 1;
}

// Takes the widest of the typed text, "AB" and the predefined texts, adds a margin and stops at
// the owner's right edge. With the anchor at 100, a text of 80, a margin of 40 and 200 available,
// the window becomes 100 wide, not 120.
void CKXEdit::FitWidth() {
    if (!GetSafeHwnd())
        return;
    GetWindowText(m_strText);
    CDC* dc = GetDC();
    if (!dc)
        return;
    const CSize text = dc->GetTextExtent(m_strText);
    const CSize ab = dc->GetTextExtent(CString("AB"));
    const CSize margin = dc->GetTextExtent(CString("MMM  "));
    int64_t width = std::max(text.cx, ab.cx);
    if (g_predefinedTexts)
        for (const CString& predefined : *g_predefinedTexts)
            width = std::max<int64_t>(width, dc->GetTextExtent(predefined).cx);
    const int64_t height = std::max(text.cy, ab.cy);
    ReleaseDC(dc);

    // The owner's drawing area: the bitmap selected into its DC when there is one, else its client area.
    int64_t available = 0;
    if (m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd()) {
        if (CDC* owner = m_pOwnerWnd->GetDC()) {
            BITMAP bitmap{};
            // A width of 1 is passed over because a fresh memory DC holds a one-pixel bitmap.
            if (HGDIOBJ selected = GetCurrentObject(owner->GetSafeHdc(), OBJ_BITMAP);
                selected && GetObject(selected, sizeof bitmap, &bitmap) && bitmap.bmWidth > 1)
                available = bitmap.bmWidth;
            m_pOwnerWnd->ReleaseDC(owner);
        }
        if (available <= 0) {
            CRect client;
            m_pOwnerWnd->GetClientRect(&client);
            available = client.Width();
        }
    }
    const int64_t right = std::min(int64_t{m_ptAnchor.x} + width + margin.cx, available);
    // An anchor beyond the drawing area gives width 0, not a negative one.
    MoveWindow(m_ptAnchor.x, m_ptAnchor.y, Saturate(std::max<int64_t>(right - m_ptAnchor.x, 0)),
               Saturate(height), TRUE);
}

void CKXEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // The base class goes first so that the new character is in the text FitWidth measures.
    CComboBox::OnChar(nChar, nRepCnt, nFlags);
    if (nChar == VK_RETURN) {
        // The layer destroys this window and keeps the object until no handler of it runs.
        if (m_pLayer)
            m_pLayer->EndTextEdit();
        return;
    }
    FitWidth();
}

// The text has to be read before the base handler, while the window still exists.
void CKXEdit::OnDestroy() {
    GetWindowText(m_strText);
    CComboBox::OnDestroy();
}
