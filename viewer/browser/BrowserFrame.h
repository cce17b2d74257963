#pragma once
// What the study browser's lists and tree ask of the main frame and its image view. The main frame
// implements it and sets gBrowserFrame; without one the browser acts as if the list layout were on screen
// and every viewport free.
#include "platform/ui/treeview.h"
#include "viewer/shell/ViewerSettingsValues.h"

class IBrowserFrame {
public:
    virtual ~IBrowserFrame() = default;
    // 1 while the viewer layout is on screen, 0 for the list layout.
    virtual int IsViewerLayoutActive() = 0;
    // Switches between the list and the viewer layout (a first series load switches to the viewer).
    virtual void ToggleViewerLayout() {}
    // The image view stops following the mouse (a load from the list layout).
    virtual void DisableMouseMove() = 0;
    virtual int GetViewportCount() = 0;
    virtual int GetPinnedCount() = 0;
    // A synchronisation pass of the viewports is running; the tree waits for it before loading.
    virtual int IsSyncRunning() = 0;
    // The series loader: shows the tree item in the viewports.
    virtual void LoadItemIntoViewports(HTREEITEM item) = 0;
    // The tree item viewport i shows, or null.
    virtual HTREEITEM GetViewportItem(int viewport) = 0;
};

extern IBrowserFrame* gBrowserFrame;


class CListPatient;
class CListStudy;
class CListStudyRoot;
class CListSerie;
class CListTree;

// The lists of each layout, set when a list is created and cleared when it is destroyed.
enum BrowserLayout { kListLayout = 0, kViewerLayout = 1, kLayoutCount = 2 };
extern CListPatient* gListPatient[kLayoutCount];
extern CListStudy* gListStudy[kLayoutCount];
extern CListStudyRoot* gListStudyRoot[kLayoutCount];
extern CListSerie* gListSerie[kLayoutCount];
extern CListTree* gListTree;

// A list becomes its layout's list of its kind; false for a layout that does not exist.
template <class List> bool RegisterList(List* (&lists)[kLayoutCount], List* list, int layout) {
    if (layout < 0 || layout >= kLayoutCount)
        return false;
    lists[layout] = list;
    return true;
}
// A list going away is no layout's list any more.
template <class List> void ForgetList(List* (&lists)[kLayoutCount], const List* list) {
    for (List*& entry : lists)
        if (entry == list)
            entry = nullptr;
}

// The layout on screen, and the other one.
int CurrentLayout();
inline int OtherLayout() {
    return 1 - CurrentLayout();
}
