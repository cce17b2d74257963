#pragma once
// What the frame takes from the viewport grid's class itself rather than through its command interface:
// the class of the viewer layout's middle pane and the tree item each viewport shows. Kept in one file so a
// program or test that brings its own grid pane defines these two instead.
#include "platform/mfc/CObject.h"
#include "platform/ui/treeview.h"

CRuntimeClass* ImageViewPaneClass();
HTREEITEM ImageViewPaneItem(int viewport);
