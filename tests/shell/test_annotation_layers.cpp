// Stored annotations turned into objects of the measurement engine: one row per record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/DrawObjKind.h"
#include "measure/GeometryMath.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"
#include "viewer/shell/AnnotationLayers.h"

namespace {

// One stored record and what must come of it. When built is false the test stops before the later
// fields are read, so the zeros in those rows mean nothing.
struct RecordCase {
    const char* name;
    StoredAnnotation record;
    bool built;
    int kind;
    double x1, y1; // the first point; x1 < 0: not checked
    int frame;
    COLORREF colour;
};

// The seven strings of a record are type, points, text, font height, colour, pen width and frame,
// in the order the file stores them. The points are x and y in turn, so "10|20|110|20" is a line
// from (10, 20) to (110, 20).
const RecordCase kRecords[] = {
    {"line with its label", {"0", "10|20|110|20", "", "12", "255", "1", "1"}, true, KindLine, 10, 20, 1, 255},
    // The reader has already dropped the text's trailing '|'.
    {"text", {"4", "5|5", "Note", "14", "65280", "1", "1"}, true, KindText, 5, 5, 1, 65280},
    {"freehand of three points",
     {"6", "1|1|5|5|9|1", "", "0", "0", "1", "3"},
     true,
     KindFreehand,
     -1,
     0,
     3,
     0},
    {"freehand of two points", {"6", "1|1|5|5", "", "0", "0", "1", "1"}, false, 0, 0, 0, 0, 0},
    {"angle of two points", {"3", "1|1|5|5", "", "0", "0", "1", "1"}, false, 0, 0, 0, 0, 0},
    {"type outside the table", {"9", "1|1|5|5", "", "0", "0", "1", "1"}, false, 0, 0, 0, 0, 0},
    {"ruler without a dataset", {"7", "4|4", "", "0", "0", "1", "1"}, false, 0, 0, 0, 0, 0},
    {"points cut short", {"0", "10|20|110", "", "0", "0", "1", "1"}, false, 0, 0, 0, 0, 0},
    {"no points", {"1", "", "", "", "", "", ""}, false, 0, 0, 0, 0, 0},
    {"local zoom", {"12", "10|10|40|30", "", "0", "1", "1", "1"}, true, KindLocalZoom, -1, 0, 1, 1},
    {"local zoom inverted",
     {"12", "100|100|10|10", "", "0", "1", "1", "1"},
     true,
     KindLocalZoom,
     -1,
     0,
     1,
     1},
    {"local zoom empty", {"12", "10|10|10|40", "", "0", "1", "1", "1"}, true, KindLocalZoom, -1, 0, 1, 1},
};

// Builds each record alone in a layer of its own, so an object found can only come from that
// record. The layer must exist with its key even when the record is refused.
TEST(AnnotationLayers, EachRecordBuildsItsObjectOrNothing) {
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.name);
        const auto layers = MakeAnnotationLayers({{"P|1.2|1.2.3|1.2.3.4", {c.record}}});
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_STREQ(static_cast<const char*>(layers[0]->m_strKey), "P|1.2|1.2.3|1.2.3.4");
        const auto& objects = layers[0]->GetCreationOrder();
        EXPECT_TRUE(objects.empty()); // stored objects are not the user's to undo
        if (!c.built) {
            EXPECT_TRUE(layers[0]->GetObjects().empty());
            continue;
        }
        ASSERT_FALSE(layers[0]->GetObjects().empty());
        const CDrawObj* object = nullptr;
        // The list holds labels beside the objects that own them, so the object is picked by its
        // kind and not by its position.
        for (const CDrawObj* o : layers[0]->GetObjects())
            if (o->m_nKind == c.kind)
                object = o;
        ASSERT_NE(object, nullptr);
        // The freehand and local zoom rows give -1 here, so only their kind, frame, colour and
        // measure flag are checked.
        if (c.x1 >= 0) {
            EXPECT_EQ(object->m_pt1.x, c.x1);
            EXPECT_EQ(object->m_pt1.y, c.y1);
        }
        EXPECT_EQ(object->m_nFrame, c.frame);
        EXPECT_EQ(object->m_crColor, c.colour);
        EXPECT_TRUE(object->m_bShowMeasure);
        // Not every kind has a label. Where there is one, it is an object with its own frame and
        // colour, which must match its owner's.
        if (object->m_pLabel) {
            EXPECT_EQ(object->m_pLabel->m_nFrame, c.frame);
            EXPECT_EQ(object->m_pLabel->m_crColor, c.colour);
        }
        if (c.kind == KindText) {
            EXPECT_STREQ(static_cast<const char*>(object->m_strText), "Note");
            EXPECT_EQ(object->m_nFontHeight, 14);
        }
    }
}

// A stored local zoom marks the rectangle of its two points, in whichever order they come; one of no width
// is kept as it is (no window is made for it).
TEST(AnnotationLayers, AStoredLocalZoomMarksTheRectangleOfItsPoints) {
    // The second case swaps one axis only: (10, 40) and (60, 5) have x in order but y reversed,
    // which gives left 10, top 5, right 60, bottom 40.
    const struct {
        const char* points;
        CRect marked;
    } cases[] = {{"100|100|10|10", CRect(10, 10, 100, 100)}, {"10|40|60|5", CRect(10, 5, 60, 40)},
                 {"10|10|10|40", CRect(10, 10, 10, 40)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        const auto layers =
            MakeAnnotationLayers({{"P|1.2|1.2.3|1.2.3.4", {{"12", c.points, "", "0", "1", "1", "1"}}}});
        ASSERT_EQ(layers.size(), 1u);
        const std::vector<CDrawObj*> objects = layers[0]->GetObjects();
        // Exactly one object: a local zoom brings no label with it, so the first entry can be
        // taken without a search.
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->m_nKind, KindLocalZoom);
        EXPECT_EQ(objects[0]->m_rect.ToRect(), c.marked);
    }
}

// Every type the table knows, with the points it needs, and what malformed points and numbers give: the
// object through exactly the stored points, or nothing and a log line.
TEST(AnnotationLayers, EveryKindAndEveryMalformedRecord) {
    // Fourteen points, 28 numbers. The 13-point row cuts this text at its last "|14|", which
    // removes both numbers of the last point and leaves a text that ends in "13|13", so the count
    // of points is the only thing wrong with it.
    const std::string gono14 = "1|1|2|2|3|3|4|4|5|5|6|6|7|7|8|8|9|9|10|10|11|11|12|12|13|13|14|14";
    const struct {
        const char* name;
        StoredAnnotation record;
        int kind; // -1: nothing built
        // The first point, or the top left corner for a rectangle or an ellipse. An x of -1 means
        // it is not compared, so a new row cannot use -1 as a real expected x.
        CPoint first;
    } cases[] = {
        {"rectangle", {"1", "30|40|10|20", "", "0", "255", "1", "1"}, KindRectangle, {10, 20}},
        {"ellipse", {"2", "10|20|30|40", "", "0", "255", "1", "1"}, KindEllipse, {10, 20}},
        {"angle", {"3", "1|2|3|4|5|6", "", "0", "255", "1", "1"}, KindAngle, {1, 2}},
        {"arrow", {"5", "1|2|30|40", "Here", "14", "255", "1", "1"}, KindArrow, {1, 2}},
        {"Cobb angle", {"13", "1|2|3|4|5|6|7|8", "", "0", "255", "1", "1"}, KindCobbAngle, {1, 2}},
        {"parallel lines", {"14", "1|2|3|4|5|6|7|8", "", "0", "255", "1", "1"}, KindParallelLines, {1, 2}},
        {"gonometry of 14 points", {"17", gono14, "", "0", "255", "1", "1"}, KindGonometry, {-1, -1}},
        {"coxometry",
         {"18", "1|2|3|4|5|6|7|8|9|10|11|12", "", "0", "255", "1", "1"},
         KindCoxometry,
         {-1, -1}},
        {"negative coordinates", {"0", "-10|-20|30|+40", "", "0", "255", "1", "1"}, KindLine, {-10, -20}},
        {"blanks around coordinates", {"0", " 10 | 20|30|40", "", "0", "255", "1", "1"}, KindLine, {10, 20}},
        {"gonometry of 13 points",
         {"17", gono14.substr(0, gono14.rfind("|14|")), "", "0", "0", "1", "1"},
         -1,
         {}},
        {"coxometry of 7 points", {"18", "1|2|3|4|5|6|7|8|9|10|11|12|13|14", "", "0", "0", "1", "1"}, -1, {}},
        {"a line of three points", {"0", "1|2|3|4|5|6", "", "0", "0", "1", "1"}, -1, {}},
        {"a coordinate missing at the end", {"0", "10|20|110|", "", "0", "0", "1", "1"}, -1, {}},
        {"a coordinate missing inside", {"6", "1|1||5|9|1|4|4", "", "0", "0", "1", "1"}, -1, {}},
        {"a coordinate not a number", {"0", "10|20|11O|20", "", "0", "0", "1", "1"}, -1, {}},
        {"a type not a number", {"line", "10|20|110|20", "", "0", "0", "1", "1"}, -1, {}},
        {"a negative type", {"-1", "10|20|110|20", "", "0", "0", "1", "1"}, -1, {}},
        {"type 16", {"16", "10|20|110|20", "", "0", "0", "1", "1"}, -1, {}},
        // Beyond what any image holds: its side is at most 65535 pixels.
        {"coordinates at the image bound",
         {"0", "-65535|0|65535|65535", "", "12", "255", "1", "1"},
         KindLine,
         {-65535, 0}},
        {"an ellipse a billion wide", {"2", "1|331|1000000000|890", "", "12", "255", "1", "1"}, -1, {}},
        {"a local zoom two billion wide",
         {"12", "0|0|2000000000|2000000000", "", "40", "255", "1", "1"},
         -1,
         {}},
        {"a local zoom from the smallest int",
         {"12", "-2147483648|0|40|40", "", "0", "255", "1", "1"},
         -1,
         {}},
        {"a local zoom 65536 wide", {"12", "0|0|65536|100", "", "0", "255", "1", "1"}, -1, {}},
        {"a coordinate past int", {"0", "10|20|99999999999|20", "", "0", "255", "1", "1"}, -1, {}},
        {"a font of 2000 pixels", {"4", "5|5", "Note", "2000", "255", "1", "1"}, -1, {}},
        {"a font of -2000 pixels", {"5", "1|2|30|40", "Here", "-2000", "255", "1", "1"}, -1, {}},
        {"a pen 2000 wide", {"0", "10|20|110|20", "", "12", "255", "2000", "1"}, -1, {}},
        {"a negative pen", {"1", "30|40|10|20", "", "0", "255", "-1", "1"}, -1, {}},
        {"the largest font and pen", {"4", "5|5", "Note", "1024", "255", "1024", "1"}, KindText, {5, 5}},
    };
    // Each case checks the object and the log together: a refused record gives no object and one
    // skip line, a built one gives its object and no skip line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the skip lines counted below belong to this record
        // alone.
        LogCapture log;
        const auto layers = MakeAnnotationLayers({{"P|1|2|3", {c.record}}});
        ASSERT_EQ(layers.size(), 1u);
        const CDrawObj* object = nullptr;
        // An object without an owner is the stored one itself; a label points to its owner and is
        // passed over. Unlike a search by kind, this would also find an object of the wrong kind.
        for (const CDrawObj* o : layers[0]->GetObjects())
            if (!o->m_pOwner)
                object = o;
        // Counts the lines that begin with the skip message; rfind from position 0 is a test for a
        // prefix. Records are numbered from 1, so the only record of the section is record 1.
        std::size_t skips = 0;
        for (const std::string& line : log.Lines())
            skips += line.rfind("Annot.ini [P|1|2|3] record 1 skipped", 0) == 0;
        if (c.kind < 0) {
            EXPECT_EQ(object, nullptr);
            // One line exactly: a refused record must not be silent, nor be reported twice. On
            // failure the captured lines are printed.
            EXPECT_EQ(skips, 1u) << testing::PrintToString(log.Lines());
            continue;
        }
        EXPECT_EQ(skips, 0u);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_nKind, c.kind);
        // Each row that expects an object stores the colour 255, so a new row of that sort must do
        // the same.
        EXPECT_EQ(object->m_crColor, 255u);
        if (c.first.x != -1) {
            // Only the top left corner of this box is compared; the zeros for right and bottom are
            // fillers.
            CRect box(TruncInt(object->m_pt1.x), TruncInt(object->m_pt1.y), 0, 0);
            // These two kinds are checked by their ordered rectangle, not by the first stored
            // point: "30|40|10|20" starts at (30, 40), but its corner is (10, 20).
            if (c.kind == KindRectangle || c.kind == KindEllipse)
                box = CRect(TruncInt(object->m_rect.left), TruncInt(object->m_rect.top), 0, 0);
            EXPECT_EQ(box.TopLeft(), c.first);
        }
        // An arrow's text is held by its label, not by the arrow itself.
        if (c.kind == KindArrow) {
            ASSERT_NE(object->m_pLabel, nullptr);
            EXPECT_STREQ(static_cast<const char*>(object->m_pLabel->m_strText), "Here");
        }
    }
}

// A record keeps its colour on its label in the layer's copy, as the control makes it for its store.
TEST(AnnotationLayers, ALabelKeepsItsColourInACopy) {
    // Frame 3 and colour 255 differ from the 1 and 0 found in many other records, so a label left
    // at some default would be noticed.
    const auto layers =
        MakeAnnotationLayers({{"P|1|2|3", {{"0", "10|20|110|20", "", "12", "255", "1", "3"}}}});
    ASSERT_EQ(layers.size(), 1u);
    CDrawManager copy;
    // The copy must report 1 before its objects are looked at. The line is then searched for in
    // the copy, so the label checked is the copy's own.
    ASSERT_EQ(copy.CopyFrom(layers[0].get()), 1);
    const CDrawObj* line = nullptr;
    for (const CDrawObj* o : copy.GetObjects())
        if (o->m_nKind == KindLine)
            line = o;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->m_pLabel, nullptr);
    EXPECT_EQ(line->m_pLabel->m_crColor, 255u);
    EXPECT_EQ(line->m_pLabel->m_nFrame, 3);
}

// A colour is the number the record holds (0x00BBGGRR), kept as it is: drawing reads its three low bytes.
TEST(AnnotationLayers, AColourIsTheNumberTheRecordHolds) {
    // The number is read as a signed 32-bit value. -16711936 has the bits 0xFF00FF00 and keeps its
    // high byte; 4294967295 is too large and stops at 0x7FFFFFFF; text that is no number gives 0.
    const struct {
        const char* colour;
        COLORREF kept;
    } cases[] = {{"65280", 0x00FF00}, {"-16711936", 0xFF00FF00}, {"4294967295", 0x7FFFFFFF}, {"x", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        const auto layers =
            MakeAnnotationLayers({{"P|1|2|3", {{"0", "1|2|3|4", "", "12", c.colour, "1", "1"}}}});
        ASSERT_FALSE(layers[0]->GetObjects().empty());
        // The front object may be the line or its label. Either will do, since both carry the
        // record's colour.
        EXPECT_EQ(layers[0]->GetObjects().front()->m_crColor, c.kept);
    }
}

// The layers match the sections by position: an unknown type or an empty section still gives a
// layer, and the second "a" is not merged with the first.
TEST(AnnotationLayers, OneLayerPerSectionEvenWhenNothingIsBuilt) {
    const auto layers = MakeAnnotationLayers({{"a", {{"0", "0|0|9|9", "", "0", "0", "1", "1"}}},
                                              {"b", {{"99", "", "", "", "", "", ""}}},
                                              {"a", {}}});
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_FALSE(layers[0]->GetObjects().empty());
    EXPECT_TRUE(layers[1]->GetObjects().empty());
    EXPECT_STREQ(static_cast<const char*>(layers[2]->m_strKey), "a");
}

// The seven fields of a record have no place for zoom factors, so the object must hold exact zeros
// and not leave them unset.
TEST(AnnotationLayers, LocalZoomWithoutFactorsGetsZeros) {
    const auto layers = MakeAnnotationLayers({{"k", {{"12", "0|0|40|40", "", "0", "0", "1", "1"}}}});
    ASSERT_EQ(layers.size(), 1u);
    const CDrawObj* zoom = nullptr;
    for (const CDrawObj* o : layers[0]->GetObjects())
        if (o->m_nKind == KindLocalZoom)
            zoom = o;
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->m_fZoomFactor1, 0.0f);
    EXPECT_EQ(zoom->m_fZoomFactor2, 0.0f);
    EXPECT_EQ(zoom->m_fZoomFactor3, 0.0f);
}

// A layer built from records, and its copy, draw the smaller objects above the larger ones whatever order
// the records come in: rectangles of 16, 4, 16 and 64 pixels, and texts that stand before them all.
TEST(AnnotationLayers, ObjectsAreInDrawingOrderAfterTheBuildAndTheCopy) {
    // The colours 1 to 5 serve as names for the records. The rectangles 1, 2, 4 and 5 have areas
    // 16, 4, 16 and 64, so the stored order is neither rising nor falling.
    const auto layers = MakeAnnotationLayers({{"k",
                                               {{"1", "0|0|4|4", "", "0", "1", "1", "1"},
                                                {"1", "0|0|2|2", "", "0", "2", "1", "1"},
                                                {"4", "5|5", "Note", "12", "3", "1", "1"},
                                                {"1", "8|8|12|12", "", "0", "4", "1", "1"},
                                                {"1", "0|0|8|8", "", "0", "5", "1", "1"}}}});
    ASSERT_EQ(layers.size(), 1u);
    CDrawManager copy;
    ASSERT_EQ(copy.CopyFrom(layers[0].get()), 1);
    // The same checks run on the built layer and on its copy, since a copy could lose the order.
    const CDrawManager* const built[] = {layers[0].get(), &copy};
    for (const CDrawManager* layer : built) {
        // The texts (the note and the rectangles' labels) first, then the rectangles by area.
        std::vector<COLORREF> rectangles;
        // Set once any object other than a rectangle follows a rectangle; by then the list of
        // colours is no longer empty.
        bool textAfterRectangle = false;
        for (const CDrawObj* o : layer->GetObjects()) {
            if (o->m_nKind == KindRectangle)
                rectangles.push_back(o->m_crColor);
            else
                textAfterRectangle |= !rectangles.empty();
        }
        EXPECT_FALSE(textAfterRectangle);
        ASSERT_EQ(rectangles.size(), 4u);
        EXPECT_EQ(rectangles[0], 2u);
        // Records 1 and 4 both cover 16 pixels, so either may come first; the order of equal areas
        // is left open.
        EXPECT_TRUE((rectangles[1] == 1u && rectangles[2] == 4u) ||
                    (rectangles[1] == 4u && rectangles[2] == 1u));
        EXPECT_EQ(rectangles[3], 5u);
    }
}

// A disc's file read into its layer: each line said names the record by its place in the section, refused
// ones counted, and the whole section name with the instance UID that ends it; an '@' in a text stays in
// the text; a number that does not read is said with what it was read as.
TEST(AnnotationLayers, AFileReadIntoItsLayerSaysWhatItDidNotTake) {
    using namespace std::string_literals;
    // This stem has 64 characters and each UID in the key adds a digit, so the section name is
    // over 200 characters long. The log lines below must still hold all of it, up to the digit
    // that tells the instance.
    const std::string uid = "1.2.826.0.1.3680043.8.498." + std::string(38, '7');
    const std::string key = "DOE^JOHN|" + uid + "1|" + uid + "2|" + uid + "3";
    LogCapture log;
    TempDir dir;
    // Each line of the file ends with a NUL. The s suffix keeps these bytes, where a plain literal
    // turned into a string would end at the first one.
    dir.Write("Annot.ini", "\r\n["s + key + "]\0"s +
                               "\r\n0=0@10|20|110|20@@12@255@1@1$\0"
                               "\r\n1=few@fields$\0"
                               "\r\n2=0@10|20|11O|20@@12@255@1@1$\0"
                               "\r\n3=4@5|5|@mail@host.org @ 5 mm@14@65280@1@2$\0"
                               "\r\n4=0@1|2|3|4@@12@red@1@abc$\0"
                               "\r\n5=1@1|2|30|40@@12@255@1e9@1$\0"s);
    int count = 0;
    CIniFileReader reader;
    const auto layers = MakeAnnotationLayers(reader.ReadAnnotations(&count, (dir / "Annot.ini").c_str()));
    ASSERT_EQ(layers.size(), 1u);
    // Only the lines about the annotation file are kept, so other messages logged meanwhile do not
    // disturb the comparison.
    std::vector<std::string> said;
    for (const std::string& line : log.Lines())
        if (line.rfind("Annot.ini", 0) == 0)
            said.push_back(line);
    const std::string at = "Annot.ini [" + key + "] ";
    // The whole list is compared, so order counts and records 1 and 4 must say nothing. Numbers
    // follow the place from 1: the key "1=" is record 2. A bad colour, width or frame is reported
    // but the record is kept, while bad points drop it.
    EXPECT_EQ(said, (std::vector<std::string>{
                        at + "record 2 skipped: fewer than seven fields",
                        at + "record 3 skipped: type 0 with points \"10|20|11O|20\"",
                        at + "record 5: colour \"red\" is not a whole number, read as 0",
                        at + "record 5: frame \"abc\" is not a whole number, read as 0",
                        at + "record 6: width \"1e9\" is not a whole number, read as 1",
                    }));
    const CDrawObj* text = nullptr;
    std::size_t stored = 0;
    for (const CDrawObj* o : layers[0]->GetObjects()) {
        // Labels have an owner and are not counted. Of the six records, 2 and 3 are refused, which
        // leaves 1, 4, 5 and 6.
        stored += !o->m_pOwner;
        // The owner is checked as well as the kind, because the labels of other objects are texts
        // too.
        if (o->m_nKind == KindText && !o->m_pOwner)
            text = o;
    }
    EXPECT_EQ(stored, 4u);
    ASSERT_NE(text, nullptr);
    // The text has two '@' of its own. It is what stands between the points and the last four
    // fields, which still read as 14, 65280, 1 and 2.
    EXPECT_STREQ(static_cast<const char*>(text->m_strText), "mail@host.org @ 5 mm");
    EXPECT_EQ(text->m_nFontHeight, 14);
    EXPECT_EQ(text->m_crColor, 65280u);
    EXPECT_EQ(text->m_nPenWidth, 1);
    EXPECT_EQ(text->m_nFrame, 2);
}

} // namespace

namespace {

// The control is handed real layers, each with its key and objects, and never the reader's own records.
TEST(AnnotationLayers, HandedAsAnArrayOfLayers) {
    // The second section has no records, yet it must be counted and handed over with its key.
    const std::vector<StoredAnnotationLayer> stored = {
        {"A|1|2|3", {{"0", "10|20|110|20", "", "12", "255", "1", "1"}}},
        {"B|1|2|4", {}},
    };
    int calls = 0;
    // The checks stand inside the callback, so they read the layers while the call is still
    // running. A failed ASSERT here leaves only the lambda, and the count of calls is still
    // checked afterwards.
    HandAnnotationLayers(stored, [&](LONGLONG array, LONG count) {
        ++calls;
        ASSERT_EQ(count, 2);
        // The array arrives as an integer that holds its address. It is brought to pointer size
        // first, then read as an array of layer pointers, not of layers.
        const auto* layers = reinterpret_cast<CDrawManager* const*>(static_cast<intptr_t>(array));
        EXPECT_STREQ(static_cast<const char*>(layers[0]->m_strKey), "A|1|2|3");
        EXPECT_FALSE(layers[0]->GetObjects().empty());
        EXPECT_STREQ(static_cast<const char*>(layers[1]->m_strKey), "B|1|2|4");
        EXPECT_TRUE(layers[1]->GetObjects().empty());
    });
    EXPECT_EQ(calls, 1);
    // With no sections the callback must not run at all, not even with a count of 0, so the
    // counter stays at 1.
    HandAnnotationLayers({}, [&](LONGLONG, LONG) { ++calls; });
    EXPECT_EQ(calls, 1) << "nothing stored, nothing handed";
}

} // namespace
