// Image lists: pictures cut from a strip, masks from a key colour or a mask bitmap, drawing that leaves
// transparent pixels alone, and handles that are refused once destroyed. Pictures are written as text
// ('.' black, '#' white, 'o' red, '-' blue, 'm' magenta).
#include <gtest/gtest.h>

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"
#include "platform/ui/detail/imagelist_pixels.h"
#include "platform/ui/imagelist.h"
#include "platform/win32/errors.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;
using gditest::Lines;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
const std::map<COLORREF, char> kLegend{{kBlack, '.'}, {kWhite, '#'}, {kRed, 'o'}, {kBlue, '-'}, {kMagenta, 'm'}};

// A canvas painted from rows of legend characters.
void Paint(Canvas& canvas, std::initializer_list<const char*> rows) {
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            for (const auto& [colour, c] : kLegend)
                if (c == row[x])
                    canvas.Set(x, y, colour);
        ++y;
    }
}

// Draws picture index of the list on a blue 5 x 4 canvas at (1, 1).
std::string DrawnAt11(HIMAGELIST list, int index, UINT style) {
    Canvas target(5, 4, kBlue);
    EXPECT_TRUE(ImageList_Draw(list, index, target.dc(), 1, 1, style));
    return target.Picture(kLegend);
}

TEST(ImageList, AStripIsCutIntoPicturesAndTheKeyColourLeavesTheBackground) {
    Canvas strip(7, 2); // two 3-wide pictures and a rest too narrow for a third
    Paint(strip, {"om#m.#o", "mo#.m#o"});
    HIMAGELIST list = ImageList_Create(3, 2, ILC_COLOR24 | ILC_MASK, 2, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), kMagenta), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), kMagenta), 2); // appended after the first two
    EXPECT_EQ(ImageList_GetImageCount(list), 4);

    EXPECT_EQ(DrawnAt11(list, 0, ILD_TRANSPARENT), Lines({"-----", "-o-#-", "--o#-", "-----"}));
    EXPECT_EQ(DrawnAt11(list, 1, ILD_NORMAL), Lines({"-----", "--.#-", "-.-#-", "-----"}));
    // A background colour fills the transparent pixels under ILD_NORMAL only.
    EXPECT_EQ(ImageList_SetBkColor(list, kWhite), CLR_NONE);
    EXPECT_EQ(DrawnAt11(list, 0, ILD_NORMAL), Lines({"-----", "-o##-", "-#o#-", "-----"}));
    EXPECT_EQ(DrawnAt11(list, 0, ILD_TRANSPARENT), Lines({"-----", "-o-#-", "--o#-", "-----"}));
    EXPECT_EQ(DrawnAt11(list, 0, ILD_MASK), Lines({"-----", "-.#.-", "-#..-", "-----"}));

    // The Qt side sees the same picture with alpha 0 where it is transparent.
    std::vector<unsigned> argb;
    int cx = 0, cy = 0;
    ASSERT_TRUE(winui::ImageListPicture(list, 0, argb, cx, cy));
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 2);
    EXPECT_EQ(argb, (std::vector<unsigned>{0xFFFF0000u, 0, 0xFFFFFFFFu, 0, 0xFFFF0000u, 0xFFFFFFFFu}));
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageList, AListWithoutMasksDrawsEveryPixel) {
    Canvas strip(3, 2);
    Paint(strip, {"om#", "mo#"});
    HIMAGELIST list = ImageList_Create(3, 2, ILC_COLOR24, 1, 0);
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), kMagenta), 0);
    EXPECT_EQ(DrawnAt11(list, 0, ILD_TRANSPARENT), Lines({"-----", "-om#-", "-mo#-", "-----"}));
    ImageList_Destroy(list);
}

TEST(ImageList, AMaskBitmapMarksTransparentPixelsInWhite) {
    Canvas strip(2, 2), mask(2, 2);
    Paint(strip, {"oo", "oo"});
    Paint(mask, {"#.", ".#"});
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 1, 0);
    EXPECT_EQ(ImageList_Add(list, strip.bitmap(), mask.bitmap()), 0);
    EXPECT_EQ(DrawnAt11(list, 0, ILD_NORMAL), Lines({"-----", "--o--", "-o---", "-----"}));
    ImageList_Destroy(list);
}

TEST(ImageList, BadInputIsRefused) {
    Canvas narrow(2, 2), low(6, 1);
    HIMAGELIST list = ImageList_Create(3, 2, ILC_MASK, 1, 0);
    EXPECT_EQ(ImageList_AddMasked(list, narrow.bitmap(), kMagenta), -1);
    EXPECT_EQ(ImageList_AddMasked(list, low.bitmap(), kMagenta), -1);
    EXPECT_EQ(ImageList_AddMasked(list, nullptr, kMagenta), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    Canvas target(5, 4, kBlue);
    EXPECT_FALSE(ImageList_Draw(list, 0, target.dc(), 0, 0, ILD_NORMAL)); // no picture 0
    EXPECT_FALSE(ImageList_Remove(list, 0));
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_Create(0, 2, 0, 1, 0), nullptr);
    EXPECT_EQ(ImageList_Create(2, 5000, 0, 1, 0), nullptr);

    EXPECT_TRUE(ImageList_Destroy(list));
    SetLastError(gditest::kSentinel);
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Draw(list, 0, target.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(target.Count(kBlue), 20);
}

TEST(ImageList, TheClassLibraryOwnerCreatesAddsDrawsAndDestroys) {
    Canvas strip(4, 2);
    Paint(strip, {"omo#", "mo#m"});
    CBitmap bitmap; // borrows the canvas's bitmap
    ASSERT_TRUE(bitmap.Attach(strip.bitmap()));
    CImageList images;
    ASSERT_TRUE(images.Create(2, 2, ILC_COLOR24 | ILC_MASK, 2, 0));
    EXPECT_FALSE(images.Create(2, 2, ILC_MASK, 2, 0)); // one list per owner
    EXPECT_EQ(images.Add(&bitmap, kMagenta), 0);
    EXPECT_EQ(images.GetImageCount(), 2);
    Canvas target(5, 4, kBlue);
    CDC dc;
    dc.Attach(target.dc());
    EXPECT_TRUE(images.Draw(&dc, 1, POINT{2, 1}, ILD_TRANSPARENT));
    dc.Detach();
    EXPECT_EQ(target.Picture(kLegend), Lines({"-----", "--o#-", "--#--", "-----"}));
    HIMAGELIST handle = images.Detach();
    EXPECT_EQ(images.GetSafeHandle(), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(handle), 2);
    ImageList_Destroy(handle);
    bitmap.Detach();
}

} // namespace
