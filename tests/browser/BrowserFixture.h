#pragma once
// The study browser's lists of both layouts and its series tree, made in two off-screen frames on the
// sample disc, with a recording stand-in for the main frame; helpers read rows and click like a person.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/ui/menus.h"
#include "tests/browser/SampleDiscSuite.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListPatient.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/cDCMDir.h"

namespace browsertest {

// Records what the browser asks of the main frame.
class RecordingFrame : public IBrowserFrame {
public:
    int IsViewerLayoutActive() override { return viewerLayout; }
    void DisableMouseMove() override { ++mouseMoveDisabled; }
    int GetViewportCount() override { return viewports; }
    int GetPinnedCount() override { return pinned; }
    int IsSyncRunning() override { return 0; }
    void LoadItemIntoViewports(HTREEITEM item) override { loaded.push_back(item); }
    HTREEITEM GetViewportItem(int viewport) override {
        return viewport == 0 && !loaded.empty() ? loaded.back() : nullptr;
    }

    int viewerLayout = 0;
    int mouseMoveDisabled = 0;
    int viewports = 1;
    int pinned = 0;
    std::vector<HTREEITEM> loaded;
};

inline std::vector<std::string> Column(const CListCtrl& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).GetString());
    return texts;
}

inline std::vector<int> SelectedRows(const CListCtrl& list) {
    std::vector<int> rows;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    return rows;
}

// The text of the one selected row in a column; "" when not exactly one row is selected.
inline std::string SelectedText(const CListCtrl& list, int column) {
    const std::vector<int> rows = SelectedRows(list);
    return rows.size() == 1 ? std::string(list.GetItemText(rows[0], column).GetString()) : std::string();
}

inline POINT RowPoint(const CListCtrl& list, int row) {
    RECT r{};
    EXPECT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS)) << "row " << row;
    return POINT{r.left + 20, (r.top + r.bottom) / 2};
}

// The middle of a column's header: the header lies above the first row.
inline POINT HeaderPoint(const CListCtrl& list, const ListColumnSpec* specs, int column) {
    RECT first{};
    list.GetItemRect(0, &first, LVIR_BOUNDS);
    int x = 0;
    for (int i = 0; i < column; ++i)
        x += specs[i].visible ? specs[i].width : 0;
    return POINT{x + 8, first.top > 4 ? first.top / 2 : 8};
}

class BrowserLists : public SampleDiscSuite {
protected:
    void SetUp() override {
        ASSERT_NE(gDicomDirPatients, nullptr);
        gBrowserFrame = &m_frame;
        // A right-click opens a row menu: the person closes it without choosing.
        m_previousChooser = platform::SetPopupMenuChooser([](HMENU, UINT, int, int, HWND) { return 0u; });
        for (int layout = 0; layout < kLayoutCount; ++layout) {
            m_frames[layout] = new CFrameWnd;
            ASSERT_TRUE(m_frames[layout]->Create(nullptr, layout ? "viewer layout" : "list layout",
                                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 470)));
            CWnd* parent = m_frames[layout];
            m_patient[layout] = Make<CListPatient>(parent, CRect(0, 0, 400, 150), layout);
            m_study[layout] = Make<CListStudy>(parent, CRect(400, 0, 1100, 150), layout);
            m_serie[layout] = Make<CListSerie>(parent, CRect(0, 150, 600, 280), layout);
            m_root[layout] = Make<CListStudyRoot>(parent, CRect(0, 280, 1100, 440), layout);
        }
        m_tree = new CListTree;
        ASSERT_TRUE(m_tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW | TVS_HASLINES | TVS_HASBUTTONS,
                                   CRect(600, 150, 1100, 280), m_frames[kViewerLayout], 900, nullptr));
        // The frame brings its panes up patient lists first; the series lists wait for the others.
        for (CWnd* view :
             {static_cast<CWnd*>(m_patient[0]), static_cast<CWnd*>(m_patient[1]),
              static_cast<CWnd*>(m_study[0]), static_cast<CWnd*>(m_study[1]), static_cast<CWnd*>(m_root[0]),
              static_cast<CWnd*>(m_root[1]), static_cast<CWnd*>(m_serie[0]), static_cast<CWnd*>(m_serie[1])})
            ::SendMessageA(view->m_hWnd, WM_INITIALUPDATE, 0, 0);
        uitest::PumpPending();
    }
    void TearDown() override {
        for (CFrameWnd*& frame : m_frames)
            if (frame && ::IsWindow(frame->m_hWnd))
                frame->DestroyWindow(); // the frame and its views delete themselves
        uitest::PumpPending();
        gBrowserFrame = nullptr;
        platform::SetPopupMenuChooser(m_previousChooser);
        gUiLanguage = 1;
        CListTree::SetTreeMode(1);
    }

    // layout -1: a list no other list knows of.
    template <class View> View* Make(CWnd* parent, const CRect& rect, int layout) {
        auto* view = new View;
        EXPECT_TRUE(view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, rect, parent, ++m_nextId, nullptr));
        if (layout >= 0)
            view->SetLayout(layout);
        return view;
    }

    void ClickRow(CListEditView* view, int row, uitest::Button button = uitest::Button::Left) {
        uitest::MouseClick(view->m_hWnd, RowPoint(view->GetListCtrl(), row), button);
        uitest::PumpPending();
    }
    void DoubleClickRow(CListEditView* view, int row) {
        const POINT at = RowPoint(view->GetListCtrl(), row);
        uitest::MouseClick(view->m_hWnd, at);
        uitest::MouseDoubleClick(view->m_hWnd, at);
        uitest::PumpPending();
    }
    void ClickHeader(CListEditView* view, int column) {
        uitest::MouseClick(view->m_hWnd, HeaderPoint(view->GetListCtrl(), view->GetColumnSpecs(), column));
        uitest::PumpPending();
    }
    void Key(CWnd* view, int vk, char text = 0, unsigned keys = 0) {
        ::SetFocus(view->m_hWnd);
        // A person holds Ctrl down before the key and lets it go after.
        if (keys & MK_CONTROL)
            uitest::KeyPress(view->m_hWnd, VK_CONTROL, 0, MK_CONTROL);
        uitest::KeyClick(view->m_hWnd, vk, text, keys);
        if (keys & MK_CONTROL)
            uitest::KeyRelease(view->m_hWnd, VK_CONTROL);
        uitest::PumpPending();
    }

    RecordingFrame m_frame;
    CFrameWnd* m_frames[kLayoutCount] = {};
    CListPatient* m_patient[kLayoutCount] = {};
    CListStudy* m_study[kLayoutCount] = {};
    CListSerie* m_serie[kLayoutCount] = {};
    CListStudyRoot* m_root[kLayoutCount] = {};
    CListTree* m_tree = nullptr;
    UINT m_nextId = 100;
    platform::PopupMenuChooser m_previousChooser = nullptr;
};


} // namespace browsertest
