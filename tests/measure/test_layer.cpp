// The annotation layer: ownership and order of its objects, linked pairs, undo, copies, the filters of
// drawing and hit testing, orientation codes and half resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CDC.h"
#include "tests/platform/gdi_test_support.h"

namespace {

// The two 10 x 10 rectangles differ only in position, which does not count in the order: smaller
// ones come first. Insertion puts a new object ahead of its equals, giving second before first,
// and SortObjects turns that pair round.
TEST(Layer, EqualKeysPutTheNewestFirstAndSortingReversesThem) {
    CDrawManager layer;
    CDrawObj* small = layer.AddRectangle(CRect(0, 0, 5, 5), FALSE);
    CDrawObj* first = layer.AddRectangle(CRect(0, 0, 10, 10), FALSE);
    CDrawObj* second = layer.AddRectangle(CRect(20, 20, 30, 30), FALSE);
    CDrawObj* large = layer.AddRectangle(CRect(0, 0, 50, 50), FALSE);
    // The list can hold other objects, such as labels, so only the rectangles are compared.
    auto rectangles = [&] {
        std::vector<CDrawObj*> out;
        for (CDrawObj* o : layer.GetObjects())
            if (o->m_nKind == KindRectangle)
                out.push_back(o);
        return out;
    };
    EXPECT_EQ(rectangles(), (std::vector<CDrawObj*>{small, second, first, large}));
    const std::size_t count = layer.GetObjects().size();
    layer.SortObjects();
    EXPECT_EQ(layer.GetObjects().size(), count);
    EXPECT_EQ(rectangles(), (std::vector<CDrawObj*>{small, first, second, large}));
}

TEST(Layer, RemovingEitherHalfOfAPairRemovesBoth) {
    for (bool viaLabel : {false, true}) {
        SCOPED_TRACE(viaLabel ? "the label" : "the measured object");
        CDrawManager layer;
        // A labelled line puts two objects in the layer, so the two lines make four and removing
        // one pair must leave two.
        CDrawObj* kept = layer.AddLine(CPoint(0, 0), CPoint(5, 5), TRUE);
        CDrawObj* line = layer.AddLine(CPoint(10, 10), CPoint(40, 10), TRUE);
        ASSERT_NE(line->m_pLabel, nullptr);
        EXPECT_EQ(line->m_pLabel->m_pOwner, line);
        // The result says that the removal succeeded; it is 1 although two objects go.
        EXPECT_EQ(layer.RemoveObject(viaLabel ? line->m_pLabel : line), 1);
        EXPECT_EQ(layer.GetObjects().size(), 2u);
        EXPECT_EQ(layer.GetCreationOrder(), (std::vector<CDrawObj*>{kept, kept->m_pLabel}));
    }
    CDrawManager layer, other;
    // A pointer from another layer must be refused, and the layer that owns it must keep both its
    // objects.
    CDrawObj* foreign = other.AddLine(CPoint(0, 0), CPoint(5, 5), TRUE);
    EXPECT_EQ(layer.RemoveObject(foreign), 0);
    EXPECT_EQ(layer.RemoveObject(nullptr), 0);
    EXPECT_EQ(other.GetObjects().size(), 2u);
}

TEST(Layer, UndoTakesBackTheLastCreation) {
    CDrawManager layer;
    // Undo on an empty layer must do nothing.
    layer.UndoLast();
    EXPECT_TRUE(layer.GetObjects().empty());

    CDrawObj* line = layer.AddLine(CPoint(0, 0), CPoint(5, 5), TRUE);
    // Text comes without a label, so the layer now holds three objects and one undo leaves two.
    layer.AddText(CPoint(10, 10), "Genou", 26, TRUE);
    layer.UndoLast();
    EXPECT_EQ(layer.GetObjects().size(), 2u) << "the text went, the line and its label stay";
    EXPECT_TRUE(layer.Contains(line));

    // A selection rectangle drawn last goes with the last annotation.
    auto selection = std::make_unique<CDrawObj>();
    selection->m_nKind = KindSelectRect;
    selection->m_rect = CDoubleRect(1, 1, 4, 4);
    // AddObject takes over ownership, so the local pointer is empty from here on. The single undo
    // below must clear three objects: this rectangle, the line and the line's label.
    layer.AddObject(std::move(selection), TRUE);
    layer.UndoLast();
    EXPECT_TRUE(layer.GetObjects().empty());
    EXPECT_TRUE(layer.GetCreationOrder().empty());
}

TEST(Layer, CopiesAreDeepAndHaveNoCreationOrder) {
    CDrawManager source;
    source.m_strKey = "key";
    source.m_nPage = 2;
    std::strcpy(source.m_szOrientation, "RBLT");
    CDrawObj* line = source.AddLine(CPoint(1, 2), CPoint(30, 40), TRUE);
    CDrawObj* arrow = source.AddArrow(CPoint(5, 5), CPoint(20, 20), "Genou", 26, TRUE);
    // The arrow and its label get different frames on purpose: the copy is expected to give the
    // label its owner's frame, 3 here, which the loop below checks.
    arrow->m_nFrame = 3;
    arrow->m_pLabel->m_nFrame = 1;
    source.AddText(CPoint(50, 50), "free", 26, TRUE);

    CDrawManager copy;
    ASSERT_EQ(copy.CopyFrom(&source), 1);
    EXPECT_EQ(copy.GetObjects().size(), source.GetObjects().size());
    // Without a creation order the UndoLast below has nothing to take back.
    EXPECT_TRUE(copy.GetCreationOrder().empty());
    EXPECT_STREQ(copy.m_szOrientation, "RBLT");
    EXPECT_EQ(copy.m_strKey, CString("key"));
    copy.UndoLast();
    EXPECT_EQ(copy.GetObjects().size(), source.GetObjects().size()) << "nothing to undo in a copy";
    for (const CDrawObj* o : copy.GetObjects()) {
        EXPECT_FALSE(source.Contains(o));
        EXPECT_EQ(o->m_pManager, &copy);
        if (o->m_pLabel) {
            // The label and owner pointers must be relinked inside the copy; ones still aimed at
            // the source would dangle after RemoveAll.
            EXPECT_TRUE(copy.Contains(o->m_pLabel)) << "the label is the copy's own";
            EXPECT_EQ(o->m_pLabel->m_pOwner, o);
            EXPECT_EQ(o->m_pLabel->m_nFrame, o->m_nFrame);
        }
        if (o->m_nKind == KindArrow) {
            EXPECT_TRUE(o->m_bArrowHasLabel);
            EXPECT_EQ(o->m_pLabel->m_strText, CString("Genou"));
        }
    }
    line->m_pt1.Set(99, 99);
    // The source's objects are destroyed here, so line and arrow must not be used afterwards.
    source.RemoveAll();
    // Counted so that the check in the loop cannot pass by finding no line at all.
    int lines = 0;
    for (const CDrawObj* o : copy.GetObjects())
        if (o->m_nKind == KindLine) {
            ++lines;
            EXPECT_EQ(o->m_pt1, CDoublePoint(1, 2));
        }
    EXPECT_EQ(lines, 1);
}

TEST(Layer, DrawingAndHittingFollowTheFilters) {
    gditest::Canvas canvas(100, 40, gditest::kBlack);
    CDrawManager layer;
    layer.SetViewTransform(CRect(0, 0, 100, 40), 0, 0, 1.0f);
    struct Placed {
        int page;
        int index;
        int x;
        bool shown;
    } placed[] = {{1, 1, 5, false}, {2, 1, 25, true}, {-1, 1, 45, true}, {2, 2, 65, false}};
    for (const Placed& p : placed) {
        CDrawObj* r = layer.AddRectangle(CRect(p.x, 5, p.x + 10, 15), TRUE);
        r->m_nPage = p.page;
        r->m_nIndex = p.index;
    }
    layer.m_nPage = 2;
    CDC dc;
    dc.Attach(canvas.dc());
    layer.Draw(&dc, 1);
    // An MFC CDC deletes the handle it still holds when destroyed, so the canvas's own must be
    // detached first.
    dc.Detach();
    canvas.Save("layer_page_filter");
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.x);
        // The middle of the top side, where a drawn rectangle leaves white on the black canvas.
        EXPECT_EQ(canvas.At(p.x + 5, 5) == gditest::kWhite, p.shown);
        // The hit test asks the frame only: pages and indexes are the drawing's.
        EXPECT_NE(layer.HitTest(CPoint(p.x, 10)), nullptr);
    }
    // The rectangles keep the frame they were made with, so the point (25, 10) that was hit in the
    // loop now misses.
    layer.m_nFrame = 2;
    EXPECT_EQ(layer.HitTest(CPoint(25, 10)), nullptr) << "another frame";
}

TEST(Layer, SelectionTakesOnlyObjectsOfTheLayer) {
    CDrawManager layer, other;
    CDrawObj* line = layer.AddLine(CPoint(0, 0), CPoint(5, 5), TRUE);
    CDrawObj* foreign = other.AddLine(CPoint(0, 0), CPoint(5, 5), TRUE);
    layer.Select(foreign);
    EXPECT_EQ(layer.GetSelected(), nullptr);
    layer.Select(line);
    EXPECT_TRUE(layer.IsSelected(line));
    // The layer must drop its selection here, or it would keep a pointer to a destroyed object.
    layer.RemoveObject(line);
    EXPECT_EQ(layer.GetSelected(), nullptr) << "a removed object is no longer selected";
}

// Points at pixel centres of a 512 x 256 image: going to any code and back restores them, whichever
// quarter turns lie between.
TEST(Layer, OrientationChangesOfANonSquareImageGoBackExactly) {
    const char* codes[] = {"LTRB", "TRBL", "BLTR", "RBLT", "LBRT", "RTLB", "TLBR", "BRTL"};
    // A code starting with T or B means that the sides are swapped, so the image is 256 wide and
    // 512 high.
    auto clipOf = [](const char* code) {
        return code[0] == 'T' || code[0] == 'B' ? CRect(0, 0, 256, 512) : CRect(0, 0, 512, 256);
    };
    for (const char* from : codes)
        for (const char* to : codes) {
            SCOPED_TRACE(std::string(from) + " -> " + to);
            CDrawManager layer;
            layer.SetViewTransform(clipOf(from), 0, 0, 1.0f);
            std::strcpy(layer.m_szOrientation, from);
            CDrawObj* line = layer.AddLine(CPoint(10, 20), CPoint(200, 100), TRUE);
            ASSERT_EQ(layer.ChangeOrientation(from, to, 1.0f), 1);
            EXPECT_STREQ(layer.m_szOrientation, to);
            // The way back mirrors within the turned image, so the extent must be changed to match
            // before the second call.
            layer.SetViewTransform(clipOf(to), 0, 0, 1.0f);
            ASSERT_EQ(layer.ChangeOrientation(to, from, 1.0f), 1);
            EXPECT_STREQ(layer.m_szOrientation, from);
            EXPECT_EQ(line->m_pt1, CDoublePoint(10, 20));
            EXPECT_EQ(line->m_pt2, CDoublePoint(200, 100));
        }
    CDrawManager layer;
    layer.SetViewTransform(CRect(0, 0, 512, 256), 0, 0, 1.0f);
    std::strcpy(layer.m_szOrientation, "RBLT");
    CDrawObj* line = layer.AddLine(CPoint(10, 20), CPoint(10, 20), TRUE);
    layer.ChangeOrientation("RBLT", "LTRB", 1.0f);
    // Pixel centres mirror within the last index: 511 - 10 = 501 and 255 - 20 = 235.
    EXPECT_EQ(line->m_pt1, CDoublePoint(501, 235)) << "two right turns";
    // The call still returns 1 for a code it does not know, so the result cannot be used to detect
    // one.
    EXPECT_EQ(layer.ChangeOrientation("LTRB", "XXXX", 1.0f), 1);
    EXPECT_STREQ(layer.m_szOrientation, "LTRB") << "an unknown code changes nothing";
}

// The picture's own steps give the layer half its image extent; an odd width is not lost on the way.
TEST(Layer, MirrorsOfThePictureKeepAnOddWidth) {
    CDrawManager layer;
    layer.SetImageRect(CRect(0, 0, 511, 255));
    CDrawObj* line = layer.AddLine(CPoint(10, 20), CPoint(10, 20), TRUE);
    const CRect image = layer.GetImageRect();
    // The halves are 255 and 127. The mirrored point must still count from the last pixels, 510
    // and 254: 510 - 10 = 500 and 254 - 20 = 234.
    layer.FlipHorizontal(image.Width() / 2, image.Height() / 2);
    layer.FlipVertical(image.Width() / 2, image.Height() / 2);
    EXPECT_EQ(line->m_pt1, CDoublePoint(500, 234));
    EXPECT_STREQ(layer.m_szOrientation, "RBLT");
}

TEST(Layer, HalfResolutionScalesEveryObjectOnce) {
    CDrawManager layer;
    CDrawObj* line = layer.AddLine(CPoint(10, 21), CPoint(40, 40), TRUE);
    auto owned = std::make_unique<CDrawObj>();
    // Kept before the move, because the layer owns the object afterwards.
    CDrawObj* gono = owned.get();
    gono->m_nKind = KindGonometry;
    gono->m_ptGono[3] = CPoint(100, 60);
    layer.AddObject(std::move(owned), TRUE);
    const CPoint freehandPoints[] = {{11, 20}, {30, 30}};
    CDrawObj* freehand = layer.AddFreehand(2, freehandPoints, TRUE);
    layer.SetHalfResolution(TRUE);
    // The repeated call must change nothing: x = 10 becomes 5, not 2.5.
    layer.SetHalfResolution(TRUE);
    EXPECT_EQ(line->m_pt1, CDoublePoint(5.0, 10.5));
    EXPECT_EQ(gono->m_ptGono[3], CPoint(50, 30)) << "constructions are image points too";
    // These points are integers, so 11 halves to 5 and comes back as 10, while the line's doubles
    // keep 10.5 and return to 21 exactly.
    EXPECT_EQ(freehand->m_pPoints[0], CPoint(5, 10));
    layer.SetHalfResolution(FALSE);
    EXPECT_EQ(line->m_pt1, CDoublePoint(10, 21));
    EXPECT_EQ(gono->m_ptGono[3], CPoint(100, 60));
    EXPECT_EQ(freehand->m_pPoints[0], CPoint(10, 20)) << "an odd integer loses its last bit";
}

// No dataset is set on this layer, so both calls must return null and add nothing.
TEST(Layer, RulersNeedADataset) {
    CDrawManager layer;
    EXPECT_EQ(layer.ToggleRuler(10, 10, 1), nullptr);
    EXPECT_EQ(layer.ShowRuler(10, 10, TRUE, 0), nullptr);
    EXPECT_TRUE(layer.GetObjects().empty());
}

TEST(Layer, ArrowTextIsDeletedWithItsLabel) {
    CDrawManager layer;
    CDrawObj* arrow = layer.AddArrow(CPoint(5, 5), CPoint(20, 20), "Genou", 26, TRUE);
    // Kept apart because the arrow's own pointer is cleared by the deletion; after that this one
    // may not be dereferenced.
    CDrawObj* label = arrow->m_pLabel;
    layer.Select(label);
    // Takes the label, not the arrow. The arrow survives without text, and the label has to leave
    // the object list, the creation order and the selection.
    layer.DeleteArrowText(label);
    EXPECT_EQ(arrow->m_pLabel, nullptr);
    EXPECT_TRUE(arrow->m_strText.IsEmpty());
    EXPECT_FALSE(arrow->m_bLabelsOn);
    EXPECT_EQ(layer.GetSelected(), nullptr);
    EXPECT_EQ(layer.GetObjects(), (std::vector<CDrawObj*>{arrow}));
    EXPECT_EQ(layer.GetCreationOrder(), (std::vector<CDrawObj*>{arrow}));
}

} // namespace
