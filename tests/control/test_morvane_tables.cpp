// The control's two interfaces, walked from the tables the control and its hosts are made from: the
// contract the viewer relies on (dispids, kinds, types, the unused dispids).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "control/CMorvaneCtrl.h"

namespace {

// Builds the two descriptor arrays the tests below read, one for the members a host calls and one
// for the events the control fires. The tests check each array in two ways: dispids are gathered
// into a set to prove the numbering has no duplicates or gaps, then chosen entries are compared by
// name, kind and types. A member added, dropped or renumbered has to be matched by the figures
// here.
GALDRIC_DISP_DESCRIBE(kMembers, MORVANE_DISPATCH);
GALDRIC_DISP_DESCRIBE(kEvents, MORVANE_EVENTS);

// Linear search of the member table only; an event can carry the same number as a member, so
// events are looked up separately. Gives null for a dispid the table lacks.
const com::DispMember* Find(DISPID id) {
    for (const com::DispMember& m : kMembers)
        if (m.dispid == id)
            return &m;
    return nullptr;
}

TEST(MorvaneTables, DispatchIdsAreOneToTwoHundredWithoutTheUnusedOnesPlusTheStockMembers) {
    std::set<DISPID> ids;
    // insert reports false for a dispid already in the set, so a duplicate is named here instead
    // of only upsetting the total.
    for (const com::DispMember& m : kMembers)
        EXPECT_TRUE(ids.insert(m.dispid).second) << "dispid twice: " << m.dispid;
    // 198 numbered members (1 to 200 less 44 and 135) plus Refresh and AboutBox, whose stock
    // dispids are negative. With no duplicates, this total leaves no room for a stray dispid
    // outside the range.
    EXPECT_EQ(std::size(kMembers), 200u);
    for (DISPID id = 1; id <= 200; ++id)
        EXPECT_EQ(ids.count(id), (id == 44 || id == 135) ? 0u : 1u) << id;
    EXPECT_STREQ(Find(DISPID_REFRESH)->name, "Refresh");
    EXPECT_STREQ(Find(DISPID_ABOUTBOX)->name, "AboutBox");
    EXPECT_STREQ(Find(126)->name, "InitAnnotVariable");
    // Catches a member that turns from property to method, or back, while keeping its dispid.
    EXPECT_EQ(std::count_if(std::begin(kMembers), std::end(kMembers),
                            [](const com::DispMember& m) { return m.kind == com::MemberKind::Property; }),
              22);
}

// Spot checks of the contract's kinds and types, chosen where a slip would hurt the host: addresses are
// pointer-sized, the long parameter lists, the odd types.
TEST(MorvaneTables, KindsAndTypesOfTheMembersHostsDependOn) {
    struct Row {
        DISPID id;
        const char* name;
        com::MemberKind kind;
        VARTYPE type;
        std::vector<VARTYPE> params;
    };
    using K = com::MemberKind;
    // Parameter types stand in declared order, while a caller of Invoke fills its arguments last
    // first: 17 is path, draw, frame, companion here. A property may take parameters too, as 122
    // does.
    const std::vector<Row> rows = {
        {1, "AnnotType", K::Property, VT_I2, {}},
        {2, "SelectedRect", K::Property, VT_VARIANT, {}},
        {5, "LockingStat", K::Property, VT_BOOL, {}},
        {9, "CurrentPath", K::Property, VT_BSTR, {}},
        {17, "BuildBitmapFromFile", K::Method, VT_I2, {VT_BSTR, VT_BOOL, VT_I4, VT_BOOL}},
        {18, "FreeBuffer32Pixel", K::Method, VT_EMPTY, {VT_I8}},
        {35, "SetEtatCour", K::Method, VT_I2, {VT_I2, VT_BSTR, VT_I2, VT_BOOL}},
        {36, "BuildBitmapFromDcmData", K::Method, VT_EMPTY, {VT_I8, VT_I2, VT_BSTR}},
        {56, "GetZoom", K::Method, VT_R4, {}},
        {78, "GetOrgWidths", K::Method, VT_I8, {}},
        {79, "GetOrgCenters", K::Method, VT_I8, {}},
        {82,
         "SetAll",
         K::Method,
         VT_EMPTY,
         {VT_BSTR, VT_BSTR, VT_BSTR, VT_I4, VT_BOOL, VT_I4, VT_I4, VT_I4, VT_I4, VT_BSTR, VT_I4}},
        {88, "GetHistoAnn", K::Method, VT_I8, {}},
        {106, "SendProjections", K::Method, VT_EMPTY, {VT_I8}},
        {107, "SetClickedProjections", K::Method, VT_EMPTY, {VT_BSTR, VT_I8, VT_I4}},
        {118, "GetDcmData", K::Method, VT_I8, {}},
        {122, "CurrentModLoupSetting", K::Property, VT_I2, {VT_BSTR}},
        {123, "GetCutLines", K::Method, VT_I8, {}},
        {131,
         "WriteReelBitsInFile",
         K::Method,
         VT_I4,
         {VT_BSTR, VT_I2, VT_I2, VT_I4, VT_I4, VT_BOOL, VT_I8, VT_I4, VT_I4, VT_BOOL, VT_I4, VT_I4, VT_R8,
          VT_R8, VT_R4, VT_R4}},
        {134, "PlayKind", K::Property, VT_UI1, {}},
        {148, "LoupZoom", K::Property, VT_R4, {}},
        {149, "ChangeParent", K::Method, VT_EMPTY, {VT_I8}},
        {186,
         "TailleRectEnMM",
         K::Method,
         VT_EMPTY,
         {VT_I4, VT_I4, VT_BOOL, VT_I4, VT_I4, VT_I4, VT_I4, VT_BOOL}},
        {187, "SetDroitVoirVIP", K::Method, VT_EMPTY, {VT_BOOL}},
    };
    for (const Row& r : rows) {
        const com::DispMember* m = Find(r.id);
        // Stops the test before the null pointer would be read.
        ASSERT_NE(m, nullptr) << r.id;
        EXPECT_STREQ(m->name, r.name) << r.id;
        EXPECT_EQ(m->kind, r.kind) << r.name;
        EXPECT_EQ(m->type, r.type) << r.name;
        // The counts must agree before the loop indexes both lists by the same i.
        ASSERT_EQ(m->params.count, r.params.size()) << r.name;
        for (std::size_t i = 0; i < r.params.size(); ++i)
            EXPECT_EQ(m->params.types[i], r.params[i]) << r.name << " parameter " << i;
    }
}

TEST(MorvaneTables, EventsAreSeventyOneOfTheControlsAndThreeStockOnes) {
    std::set<DISPID> ids;
    for (const com::DispMember& e : kEvents) {
        EXPECT_EQ(e.kind, com::MemberKind::Event);
        EXPECT_TRUE(ids.insert(e.dispid).second) << e.name;
    }
    EXPECT_EQ(std::size(kEvents), 74u);
    // 71 numbered events and the three stock mouse events below make up the 74.
    for (DISPID id = 1; id <= 71; ++id)
        EXPECT_EQ(ids.count(id), 1u) << id;
    for (DISPID id : {DISPID_MOUSEDOWN, DISPID_MOUSEMOVE, DISPID_MOUSEUP}) {
        // Makes sure the search below finds an entry, so that e never points past the table's end.
        ASSERT_EQ(ids.count(id), 1u) << id;
        const auto* e = std::find_if(std::begin(kEvents), std::end(kEvents),
                                     [id](const com::DispMember& m) { return m.dispid == id; });
        EXPECT_EQ(e->params.count, 4);
        EXPECT_EQ(e->params.types[1], VT_I2) << "Shift carries the control index";
    }
    // The reference-line request carries a dataset address.
    const auto* projections = std::find_if(std::begin(kEvents), std::end(kEvents),
                                           [](const com::DispMember& m) { return m.dispid == 30; });
    EXPECT_STREQ(projections->name, "GetProjections");
    EXPECT_EQ(projections->params.types[0], VT_I8);
}

} // namespace
