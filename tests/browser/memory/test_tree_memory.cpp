// The heap the series tree holds as a person loads series of the sample disc into it with the keys, counted
// by this program's own malloc (it replaces the C library's, so it runs apart and only without sanitizers).
#include <cstdint>

#include "tests/browser/BrowserFixture.h"
#include "platform/ui/resource_module.h"
#include "tests/support/HeapCount.h"
#include "viewer/browser/TreePictures.h"

namespace browsertest {
namespace {

// The tree's pictures, as the program's resource table holds them.
const platform::res::Picture kPictures[] = {
    {IDB_TREE_PICTURES, platform::res::PictureKind::Bitmap, kTreePicturesPng}};
const platform::res::ModuleResources kResources{"browser_memory_tests", {}, {}, {}, {}, {}, kPictures};
const platform::ResourceModule s_module(kResources);

using TreeMemory = BrowserLists;

// Two series of a study loaded into the tree one after the other with Enter in the series list, again and
// again: each load fills the tree anew and shows its items with the tree's pictures, which are made once
// while the tree's image list keeps them. A picture made anew at each showing is a new pixmap that Qt's
// pixmap cache keeps, so the tree would grow with every load. (A step with the keys through a series that
// is open shows no items anew, so paging alone cannot grow the tree.)
TEST_F(TreeMemory, LoadingSeriesAgainAndAgainKeepsNothingMore) {
    ClickRow(m_patient[kListLayout], 1);
    CListSerie* series = m_serie[kListLayout];
    ASSERT_GE(series->GetListCtrl().GetItemCount(), 2);
    const auto load = [&](int row) {
        ClickRow(series, row);
        Key(series, VK_RETURN);
        ::UpdateWindow(m_tree->m_hWnd);
        uitest::PumpPending();
    };
    for (int round = 0; round < 3; ++round) {
        load(0);
        load(1);
    }
    constexpr int kLoads = 40;
    const int64_t before = heapcount::Live();
    for (int round = 0; round < kLoads / 2; ++round) {
        load(0);
        load(1);
    }
    const int64_t perLoad = (heapcount::Live() - before) / kLoads;
    // Less than one picture of 18 x 17 pixels; made anew, the shown ones took some 7 KB a load.
    EXPECT_LE(perLoad, 1024) << "bytes kept for each load";
    uitest::GrabToPng(m_tree->m_hWnd, "tree_memory_loaded");
}

} // namespace
} // namespace browsertest
