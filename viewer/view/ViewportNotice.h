#pragma once
// A short text over the middle of a viewport's control: what the viewport stands for when it cannot show its
// image (why the file is not shown). A child window of the control, white on black, across its width, so the
// rest of the control still takes the mouse.
#include <string>

#include "platform/mfc/CFont.h"
#include "platform/mfc/CWnd.h"

class CViewportNotice : public CWnd {
public:
    CViewportNotice();
    ~CViewportNotice() override;

    // Shows the text (real line breaks) over `host`, made on first use, and under it the name of a file (a
    // path with '\\'), shortened from its start to the components that fit the width; FALSE when the window
    // cannot be made.
    BOOL Show(CWnd* host, const std::string& text, const std::string& name);
    // Hidden, its text forgotten.
    void Hide();
    // Laid out again over its host's client area (after the host moved or changed size).
    void Place();
    // The part of its host's client area it is laid out over (empty: the whole of it), for a host that
    // holds more than the one viewport it speaks for.
    void SetArea(const RECT& area) { m_area = area; }
    // The text and the whole name, on two lines; empty while hidden.
    const std::string& GetText() const { return m_text; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    int FontHeight(int hostHeight) const;

    std::string m_text;
    std::string m_reason, m_name; // the text and the file's name as given
    std::string m_shown;          // what is drawn: the name shortened to the width
    RECT m_area{};
    CFont m_font;
    int m_fontHeight = 0;
};
