#pragma once
// Which image the free viewports start from when the series on screen is shown again for a selected image.
// Paging moves the selection one image past the last shown (next page) or back twice the page less one
// (previous page), so the selected image is the first of the wanted page; a click in the tree on an image
// of the first page shows the first page.

struct SeriesPage {
    int start;     // position of the image the first free viewport shows (1-based)
    int lastShown; // position of the image the last free viewport shows
};

// selected: position of the selected image (1-based); freeViewports: viewports the page fills (at least 1);
// afterClick: the selection came from a click in the tree.
SeriesPage PageForSelection(int selected, int freeViewports, int afterClick);
