/*
 * Turns a selected image position into the range of positions one page of viewports shows.
 */
#include "viewer/browser/SeriesPaging.h"

#include <algorithm>

SeriesPage PageForSelection(int selected, int freeViewports, int afterClick) {
    const int page = std::max(1, freeViewports);
    int start = std::max(1, selected);
    // With four viewports, a click on image 3 gives 1 to 4; paging gives 3 to 6.
    if (afterClick && start <= page)
        start = 1;
    return SeriesPage{start, start + page - 1};
}
