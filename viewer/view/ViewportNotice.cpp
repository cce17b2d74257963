#include "viewer/view/ViewportNotice.h"

#include <algorithm>

#include "platform/gdi/text.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CRect.h"

BEGIN_MESSAGE_MAP(CViewportNotice, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kText = RGB(255, 255, 255);
constexpr COLORREF kBack = RGB(0, 0, 0);
constexpr int kMargin = 4;

int LineCount(const std::string& text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

CViewportNotice::CViewportNotice() = default;

CViewportNotice::~CViewportNotice() = default;

int CViewportNotice::FontHeight(int hostHeight) const {
    // Readable in the smallest cell of a 20-viewport grid, not shouting in a single one.
    return std::clamp(hostHeight / 24, 11, 18);
}

BOOL CViewportNotice::Show(CWnd* host, const std::string& text, const std::string& name) {
    if (!host || !host->GetSafeHwnd())
        return FALSE;
    if (!m_hWnd || ::GetParent(m_hWnd) != host->GetSafeHwnd()) {
        if (m_hWnd)
            DestroyWindow();
        if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 1, 1), host, 0))
            return FALSE;
    }
    m_reason = text;
    m_name = name;
    m_text = name.empty() ? text : text + "\n" + name;
    SetWindowText(m_text.c_str());
    Place();
    ShowWindow(SW_SHOWNA);
    return TRUE;
}

void CViewportNotice::Hide() {
    m_text.clear();
    m_reason.clear();
    m_name.clear();
    m_shown.clear();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void CViewportNotice::Place() {
    if (!m_hWnd)
        return;
    CWnd* host = GetParent();
    if (!host)
        return;
    CRect client;
    host->GetClientRect(&client);
    if (m_area.right > m_area.left && m_area.bottom > m_area.top)
        client.IntersectRect(&client, &m_area);
    const int height = FontHeight(client.Height());
    if (height != m_fontHeight) {
        m_font.DeleteObject();
        m_font.CreateFont(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        m_fontHeight = height;
    }
    // A band across the control, as high as the text wrapped to its width, centred on its middle. A file's
    // name has no blank to wrap at: its first folders give way to "...", so its own name always shows.
    const int width = std::max<int>(1, client.Width() - 2 * kMargin);
    int textHeight = LineCount(m_text) * (height + height / 3);
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        std::string name = m_name;
        for (std::size_t cut = 0;;) {
            SIZE size{};
            const std::string line = cut ? "...\\" + name.substr(cut) : name;
            ::GetTextExtentPoint32A(dc.GetSafeHdc(), line.c_str(), static_cast<int>(line.size()), &size);
            const std::size_t next = name.find('\\', cut);
            if (size.cx <= width || next == std::string::npos) {
                name = line;
                break;
            }
            cut = next + 1;
        }
        m_shown = name.empty() ? m_reason : m_reason + "\n" + name;
        CRect measure(0, 0, width, 0);
        if (const int measured = dc.DrawText(m_shown.c_str(), -1, &measure,
                                             DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX))
            textHeight = measured;
        if (old)
            dc.SelectObject(old);
    }
    const int band = std::min<int>(client.Height(), textHeight + 2 * kMargin);
    const int top = client.top + (client.Height() - band) / 2;
    MoveWindow(client.left, top, client.Width(), band, TRUE);
    // What is drawn depends on the width and the font: a move alone only paints what it uncovers, which
    // would leave the text wrapped and centred for the former size.
    Invalidate();
}

void CViewportNotice::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBack);
    CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
    dc.SetTextColor(kText);
    dc.SetBkMode(TRANSPARENT);
    CRect text = client;
    text.DeflateRect(kMargin, kMargin);
    dc.DrawText(m_shown.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    if (old)
        dc.SelectObject(old);
}
