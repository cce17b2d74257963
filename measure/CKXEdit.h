#pragma once
// The in-place text editor: a drop-down combo box over the image whose list offers the predefined texts and
// whose edit field grows to the right while the user types. Enter commits through the layer.
//
// The platform's combo box has no edit window of its own: its typed characters reach the combo box's window,
// so the editor sees them there instead of taking an edit field over.
#include <vector>

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CString.h"

class CDrawManager;
class CDrawObj;

class CKXEdit : public CComboBox {
public:
    static constexpr int kMaxText = 256;

    CKXEdit();
    ~CKXEdit() override;

    // The predefined texts the list offers, held by the control module (borrowed); null for none.
    static void SetPredefinedTexts(const std::vector<CString>* texts);

    // A visible child of owner on rect (owner pixels), control id 1; 1, 0 when the window cannot be made.
    BOOL Create(const CRect& rect, CWnd* owner, CDrawManager* layer);
    // Widens the editor to its text, within the owner's drawing area.
    void FitWidth();
    // The window's text as last read, or as it was when the window was destroyed.
    const CString& GetText() const { return m_strText; }

    CDrawManager* m_pLayer = nullptr; // borrowed
    CDrawObj* m_pObject = nullptr;    // borrowed: the text, arrow or label edited
    CPoint m_ptAnchor;
    CWnd* m_pOwnerWnd = nullptr; // borrowed

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
};
