#pragma once
// Putting one file of the series on screen into one viewport. The image view's members of the same names
// call these with itself; the series loader calls them with gSeriesView.
#include <string>

#include "platform/ui/treeview.h"

class DcmData;
class ISeriesView;

namespace series {

// Viewport j shows file i, read first (on demand, under the reader lock) when the prefetch has not read it
// yet. The dataset shown is the one in file i's slot when the lock is held, whatever the caller saw before.
// A file that cannot be read is not shown: the viewport says why (ShowUnshownFile).
void ShowInViewport(ISeriesView& view, DcmData* data, int j, int file, HTREEITEM item);
// Viewport j stands for file i, whose read failed: it shows no image and says why, as the file is diagnosed
// (missing, not supported, damaged).
void ShowUnshownFile(ISeriesView& view, int j, int file, const std::string& path, HTREEITEM item);
// Viewport j shows file i, or is cleared when i is past the last file.
void ShowFileOrClear(ISeriesView& view, int file, int j);
// The same for a non-DICOM series, whose files the control reads itself.
void ShowNonDicomOrClear(ISeriesView& view, int j, int file);
// The viewports not pinned show the files from `first` on, in order, or are cleared past the last file. A
// file the prefetch is reading is shown after the others, which this thread reads meanwhile: the page waits
// for the prefetch at most for the one file it has under way, not for each file it reads next.
void ShowPage(ISeriesView& view, int first);

} // namespace series
