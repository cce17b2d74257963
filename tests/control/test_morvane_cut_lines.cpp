// Reference lines in a control hosted as the viewer hosts it: the host's references handed over by address
// and freed by the host at once, drawn over the image, clicked through injected presses, switched on and
// asked for, and the events that tell the host, with their arguments.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "measure/CCutLines.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/support/BuildPath.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/ui_test_support.h"

namespace morvanetest::cutlines {
namespace {

using MorvaneCutLines = MorvaneCtrlFixture;
using Strings = std::vector<std::string>;

constexpr DWORD kGrey = CCutLines::kPenColours[CCutLines::kLinePen];
constexpr DWORD kOrange = CCutLines::kPenColours[CCutLines::kSelectedPen];
constexpr const char* kAxial = "1.2.826.0.1.3680043.10.5417.77";

std::string DiscImage(const char* fileId) {
    return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/" + fileId);
}

// The events of the reference lines, "Name arg arg ...", in order.
Strings LineEvents(MorvaneTestHost& host) {
    uitest::PumpPending();
    Strings rows;
    for (const EventRecord& e : host.TakeEvents())
        for (const char* name :
             {"SendClickedProjection", "GetProjections", "CutLinesActivation", "StartCutLine", "Start3D"})
            if (e.text.rfind(std::string(name) + " ", 0) == 0)
                rows.push_back(e.text);
    return rows;
}

// A host's reference of the series on the image: horizontal lines from column 10 to 118 at the rows, ids in
// order. The host owns it.
std::unique_ptr<CCutLineRef> Reference(const char* series, const char* image, std::vector<int> rows,
                                       int state) {
    auto ref = std::make_unique<CCutLineRef>();
    ref->m_seriesUID = series;
    ref->m_imageUID = image;
    ref->m_state = state;
    EXPECT_TRUE(ref->SetLines(static_cast<int>(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CCutLine& line = ref->m_lines[i];
        line.m_id = static_cast<int>(i);
        line.m_x1 = 10;
        line.m_x2 = 118;
        line.m_y1 = line.m_y2 = rows[i];
    }
    return ref;
}

// The rows of the control's column x where a pixel of the colour shows.
std::vector<int> RowsOf(HWND hwnd, int x, DWORD colour) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    const std::vector<DWORD> column = uitest::GrabPixels(hwnd, RECT{x, 0, x + 1, client.bottom});
    std::vector<int> rows;
    for (int y = 0; y < static_cast<int>(column.size()); ++y)
        if (column[y] == colour)
            rows.push_back(y);
    return rows;
}

class ShownCt {
public:
    explicit ShownCt(MorvaneTestHost& host) : c(host.At(0)), hwnd(host.At(0).m_hWnd) {
        path = DiscImage("DICOM/P1/ST1/SE1/IM1");
        EXPECT_EQ(c.BuildBitmapFromFile(path.c_str(), TRUE, LONG(0), FALSE), 0);
        uid = c.GetUIDImage();
        EXPECT_FALSE(uid.empty());
    }
    CMorvane_Wrapper& c;
    HWND hwnd;
    std::string path;
    std::string uid;
};

// Two lines handed over at rows 40 and 48 of the CT and freed by the host at once are drawn; presses at,
// beside and between them tell the host the line's id, nothing, or the nearer line's id; the click is taken
// once by UpdateClickedCutLines.
TEST_F(MorvaneCutLines, APressOnALineTellsTheHostWhichOne) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 400, 400));
    ShownCt ct(host);
    {
        auto ref = Reference(kAxial, ct.uid.c_str(), {40, 48}, 1);
        ct.c.SendProjections(reinterpret_cast<LONGLONG>(ref.get()));
    }
    ct.c.Refresh();
    uitest::GrabToPng(ct.hwnd, "cut_lines_in_control");
    const int x = 200;
    const std::vector<int> rows = RowsOf(ct.hwnd, x, kGrey);
    ASSERT_EQ(rows.size(), 2u) << "one grey row per line";
    const int first = rows[0], second = rows[1];
    ASSERT_GT(second - first, 10) << "the CT is shown magnified";
    LineEvents(host);

    const std::string clicked = "SendClickedProjection " + std::string(kAxial) + " " + ct.path + " ";
    struct Press {
        const char* name;
        int y;
        int id; // -1: no line
    };
    const Press presses[] = {
        {"on the first", first, 0},
        {"3 px above the first", first - 3, 0},
        {"5 px above the first", first - 5, -1},
        {"3 px below the second", second + 3, 1},
        {"5 px below the second", second + 5, -1},
        {"between, nearer the first", first + 3, 0},
        {"between, nearer the second", second - 3, 1},
        {"halfway between", (first + second) / 2, -1},
    };
    for (const Press& p : presses) {
        uitest::MousePress(ct.hwnd, {x, p.y});
        uitest::MouseRelease(ct.hwnd, {x, p.y});
        const Strings told = p.id < 0 ? Strings{} : Strings{clicked + std::to_string(p.id) + " 0"};
        EXPECT_EQ(LineEvents(host), told) << p.name;
        ct.c.UpdateClickedCutLines();
        EXPECT_EQ(LineEvents(host), told) << p.name << ": the click taken";
        ct.c.UpdateClickedCutLines();
        EXPECT_EQ(LineEvents(host), Strings{}) << p.name << ": taken once";
    }
}

// Switching the reference on and off redraws the view with and without its lines; lines selected through the
// host's id list (its address a 64-bit value) turn orange; the store's address is handed out.
TEST_F(MorvaneCutLines, SwitchingAndSelectingRedrawTheLines) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 400, 400));
    ShownCt ct(host);
    {
        auto ref = Reference(kAxial, ct.uid.c_str(), {40, 48}, 0);
        ct.c.SendProjections(reinterpret_cast<LONGLONG>(ref.get()));
    }
    const int x = 200;
    ct.c.Refresh();
    EXPECT_TRUE(RowsOf(ct.hwnd, x, kGrey).empty()) << "handed over off";
    EXPECT_EQ(ct.c.SetCurrentProjection(ct.uid.c_str(), kAxial), TRUE);
    EXPECT_EQ(RowsOf(ct.hwnd, x, kGrey).size(), 2u) << "on";
    {
        const std::vector<int> ids{1};
        ct.c.SetClickedProjections(kAxial, reinterpret_cast<LONGLONG>(ids.data()), LONG(1));
    }
    EXPECT_EQ(RowsOf(ct.hwnd, x, kGrey).size(), 1u);
    EXPECT_EQ(RowsOf(ct.hwnd, x, kOrange).size(), 1u);
    EXPECT_EQ(ct.c.SetCurrentProjection(ct.uid.c_str(), kAxial), TRUE);
    EXPECT_TRUE(RowsOf(ct.hwnd, x, kGrey).empty()) << "off";
    EXPECT_TRUE(RowsOf(ct.hwnd, x, kOrange).empty()) << "off, its selection cleared";
    EXPECT_NE(ct.c.GetCutLines(), 0);
    EXPECT_EQ(LineEvents(host), Strings{});
}

// DrawAllProjection asks the host for references once, then asks to switch on each listed series of another
// series whose reference on this image is off.
TEST_F(MorvaneCutLines, DrawAllProjectionAsksForTheListedSeriesThatAreOff) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 400, 400));
    ShownCt ct(host);
    const std::string own = ct.c.GetCurrentSrUID().GetString();
    auto a = Reference("1.2.A", ct.uid.c_str(), {40}, 0);        // listed, off: asked
    auto b = Reference("1.2.B", ct.uid.c_str(), {44}, 1);        // listed, on
    auto mine = Reference(own.c_str(), ct.uid.c_str(), {50}, 0); // the control's own series
    auto other = Reference("1.2.A", "9.9.9", {40}, 0);           // another image
    auto c = Reference("1.2.C", ct.uid.c_str(), {60}, 0);        // not listed
    auto d = Reference("1.2.D", ct.uid.c_str(), {70}, 0);        // listed last, off: asked
    a->m_next = b.get();
    b->m_next = mine.get();
    mine->m_next = other.get();
    other->m_next = c.get();
    c->m_next = d.get();
    ct.c.SendProjections(reinterpret_cast<LONGLONG>(a.get()));
    LineEvents(host);

    struct Case {
        std::string list;
        Strings asked;
    };
    const Case cases[] = {
        {"1.2.a|1.2.B|1.2.D", {"CutLinesActivation 0 1.2.A 4", "CutLinesActivation 0 1.2.D 4"}},
        {"1.2.B", {}},
        {"", {}},
        {own + "|1.2.C", {"CutLinesActivation 0 1.2.C 4"}},
    };
    const std::string asking = "GetProjections " + std::to_string(ct.c.GetDcmData()) + " " + own + " " +
                               ct.c.GetCurrentStUID().GetString() + " " + ct.c.GetCurrentPtName().GetString();
    for (const Case& k : cases) {
        EXPECT_EQ(ct.c.DrawAllProjection(k.list.c_str()), TRUE) << k.list;
        Strings expected{asking};
        expected.insert(expected.end(), k.asked.begin(), k.asked.end());
        EXPECT_EQ(LineEvents(host), expected) << k.list;
    }
}

// The reference-line commands and what they tell the host.
TEST_F(MorvaneCutLines, CommandsTellTheHost) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 400, 400));
    ShownCt ct(host);
    LineEvents(host);
    const std::string folder = winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1");
    struct Command {
        UINT id;
        Strings told;
    };
    const Command commands[] = {
        {32869, {"StartCutLine tete"}},      {32847, {"Start3D " + folder}},          {1, {}}, {500, {}},
        {501, {"CutLinesActivation 0 1 5"}}, {5000, {"CutLinesActivation 0 4500 5"}},
    };
    for (const Command& k : commands) {
        ::SendMessage(ct.hwnd, WM_COMMAND, k.id, 0);
        EXPECT_EQ(LineEvents(host), k.told) << k.id;
    }
}

// The folder of a path is cut with the path rules, whichever separator it uses.
// Unpinning through LockingStat switches reference lines off: those of the image when it was pinned, every
// one when it was not.
TEST_F(MorvaneCutLines, UnpinningSwitchesTheLinesOff) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 400, 400));
    ShownCt ct(host);
    for (const BOOL pinned : {TRUE, FALSE}) {
        SCOPED_TRACE(pinned ? "pinned" : "not pinned");
        {
            // A series of its own for each row: each starts from a reference just handed over.
            auto ref =
                Reference(pinned ? kAxial : "1.2.826.0.1.3680043.10.5417.78", ct.uid.c_str(), {40, 48}, 1);
            ct.c.SendProjections(reinterpret_cast<LONGLONG>(ref.get()));
        }
        if (pinned)
            ct.c.SetLockingStat(TRUE);
        ct.c.Refresh();
        ASSERT_EQ(RowsOf(ct.hwnd, 200, kGrey).size(), 2u) << "the lines are on";
        ct.c.SetLockingStat(FALSE);
        ct.c.Refresh();
        EXPECT_TRUE(RowsOf(ct.hwnd, 200, kGrey).empty());
    }
}

TEST(MorvaneCutLinePaths, TheFolderOfAPath) {
    struct Case {
        const char* path;
        std::string folder;
    };
    const Case cases[] = {
        {"/disc/DICOM/P1/IM1", winpath::FromNative("/disc/DICOM/P1")},
        {"C:\\disc\\DICOM\\P1\\IM1", winpath::FromNative("/disc/DICOM/P1")},
        {"C:/disc/DICOM/P1/IM1", winpath::FromNative("/disc/DICOM/P1")},
        {"IM1", "IM1"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CMorvaneCtrl::FolderOfPath(c.path).GetString()), c.folder) << c.path;
}

// The position getters: Image Position (Patient), and Slice Location with its thickness when present.
// The host hands lines in the full-size image's pixels; shown from its half-size ".std" companion, the image
// covers the same place on screen and its lines are drawn, and found by a press, where they cut it.
TEST_F(MorvaneCutLines, LinesOnAHalfSizeCompanionStayWhereTheyCutTheImage) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 400, 400));
    const auto write = [&](const std::string& name, WORD size, const char* spacing) {
        ImageShape s;
        s.rows = s.columns = size;
        s.pixels = std::string(std::size_t(size) * size, char(90));
        s.sopClass = "1.2.840.10008.5.1.4.1.1.2";
        s.before = [&](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", "CT");
            d.Text(0x0010, 0x0010, "PN", "DOE^JANE");
            d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.98", '\0');
            d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.98.7", '\0');
        };
        s.after = [&](DicomBytes& d) { d.Text(0x0028, 0x0030, "DS", spacing); };
        std::ofstream(m_temp / name, std::ios::binary) << ImageFile(s);
    };
    write("localizer.dcm", 128, "1\\1");
    write("localizer.dcm.std", 64, "2\\2"); // half the pixels each way, each twice the size
    const std::string path = winpath::FromNative(m_temp / "localizer.dcm");
    CMorvane_Wrapper& c = host.At(0);
    HWND hwnd = c.m_hWnd;
    const int x = 200;
    std::vector<int> rowsAt[2];
    for (const BOOL companion : {FALSE, TRUE}) {
        SCOPED_TRACE(companion ? "half-size companion" : "full size");
        ASSERT_EQ(c.BuildBitmapFromFile(path.c_str(), TRUE, LONG(0), companion), 0);
        const std::string shown = c.GetCurrentPath().GetString();
        EXPECT_EQ(shown, companion ? path + ".std" : path);
        {
            const std::string uid = c.GetUIDImage().GetString();
            auto ref = Reference(kAxial, uid.c_str(), {96}, 1);
            ref->m_lines[0].m_x1 = 8;
            ref->m_lines[0].m_x2 = 120;
            c.SendProjections(reinterpret_cast<LONGLONG>(ref.get()));
        }
        c.Refresh();
        uitest::GrabToPng(hwnd, companion ? "cut_lines_on_companion" : "cut_lines_full_size");
        rowsAt[companion] = RowsOf(hwnd, x, kGrey);
        ASSERT_EQ(rowsAt[companion].size(), 1u) << "the line is drawn on the image";
        LineEvents(host);
        const int y = rowsAt[companion][0];
        uitest::MousePress(hwnd, {x, y + 2});
        uitest::MouseRelease(hwnd, {x, y + 2});
        EXPECT_EQ(LineEvents(host), Strings{"SendClickedProjection " + std::string(kAxial) + " " + shown +
                                            " 0 0"});
        c.UpdateClickedCutLines();
        LineEvents(host);
    }
    EXPECT_NEAR(rowsAt[1][0], rowsAt[0][0], 3) << "the same place as on the full-size image";
}

// A host's reference of an axial stack on the disc's coronal localizer (512 x 256), as a host computes it:
// slice k cuts it along row round((170 - 5k) / 0.75), each line handed from its right end across the
// image. Slice 1's line (row 227) stops at its number, left of its right end, instead of running through it.
TEST_F(MorvaneCutLines, AStackHandedOnTheLocalizerStopsEachLineAtItsNumber) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 1000, 600));
    CMorvane_Wrapper& c = host.At(0);
    const HWND hwnd = c.m_hWnd;
    ASSERT_EQ(c.BuildBitmapFromFile(DiscImage("DICOM/P3/ST1/SE3/IM1").c_str(), TRUE, LONG(0), FALSE), 0);
    {
        const std::string uid = c.GetUIDImage().GetString();
        std::vector<int> rows;
        for (int k = 0; k < 30; ++k)
            rows.push_back(static_cast<int>(std::lround((170 - 5.0 * k) / 0.75)));
        auto ref = Reference(kAxial, uid.c_str(), rows, 1);
        for (int k = 0; k < 30; ++k) {
            ref->m_lines[k].m_x1 = 511;
            ref->m_lines[k].m_x2 = 0;
        }
        c.SendProjections(reinterpret_cast<LONGLONG>(ref.get()));
    }
    c.Refresh();
    uitest::GrabToPng(hwnd, "cut_lines_localizer_numbers");
    RECT client;
    ::GetClientRect(hwnd, &client);
    const std::vector<int> rows = RowsOf(hwnd, client.right / 2, kGrey);
    ASSERT_FALSE(rows.empty());
    const int slice1 = rows.back(); // the lowest line
    // The line's left end lies on the image's left edge; its start, zoom x 511 screen pixels to the right.
    const std::vector<DWORD> row = uitest::GrabPixels(hwnd, RECT{0, slice1, client.right, slice1 + 1});
    const int left = static_cast<int>(std::find(row.begin(), row.end(), kGrey) - row.begin());
    const int right = left + static_cast<int>(std::trunc(c.GetZoom() * 511));
    const std::vector<DWORD> band = uitest::GrabPixels(hwnd, RECT{0, slice1 - 7, client.right, slice1 + 8});
    const auto at = [&](int x, int y) { return band[std::size_t(y - slice1 + 7) * client.right + x]; };
    int digit = 0, struck = 0, before = 0;
    for (int y = slice1 - 1; y <= slice1 + 1; ++y) {
        for (int x = right - 4; x < right; ++x)
            struck += at(x, y) == kGrey;
        for (int x = right - 40; x < right - 20; ++x)
            before += at(x, y) == kGrey;
    }
    for (int y = slice1 - 7; y <= slice1 + 7; ++y)
        for (int x = right - 8; x < right; ++x)
            digit += GetRValue(at(x, y)) > 230 && GetGValue(at(x, y)) > 230 && GetBValue(at(x, y)) > 230;
    EXPECT_GT(digit, 3) << "the number 1 left of the line's right end at " << right << ", " << slice1;
    EXPECT_EQ(struck, 0) << "line pixels through the number";
    EXPECT_GT(before, 10) << "the line up to the number";
}

TEST_F(MorvaneCutLines, PositionGetters) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(1, 200, 200));
    struct Case {
        const char* name;
        const char* position; // null: none
        const char* location;
        double x, y, z, thickness;
    };
    const Case cases[] = {
        {"position and location", "-10.5\\20.25\\33", "7.5", -10.5, 20.25, 7.5, 2.5},
        {"position only", "-10.5\\20.25\\33", nullptr, -10.5, 20.25, 33, 0},
        {"neither", nullptr, nullptr, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& k : cases) {
        ImageShape s;
        s.rows = s.columns = 8;
        s.pixels = std::string(64, char(90));
        s.sopClass = "1.2.840.10008.5.1.4.1.1.2";
        s.before = [&](DicomBytes& d) {
            d.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.5417.66." + std::to_string(n), '\0');
            d.Text(0x0008, 0x0060, "CS", "CT");
            d.Text(0x0018, 0x0050, "DS", "2.5");
            if (k.position)
                d.Text(0x0020, 0x0032, "DS", k.position);
            if (k.location)
                d.Text(0x0020, 0x1041, "DS", k.location);
        };
        const std::string name = "position" + std::to_string(n++) + ".dcm";
        std::ofstream(m_temp / name, std::ios::binary) << ImageFile(s);
        CMorvane_Wrapper& c = host.At(0);
        ASSERT_EQ(c.BuildBitmapFromFile(winpath::FromNative(m_temp / name).c_str(), TRUE, LONG(0), FALSE), 0)
            << k.name;
        EXPECT_DOUBLE_EQ(c.GetImgPositionX(), k.x) << k.name;
        EXPECT_DOUBLE_EQ(c.GetImgPositionY(), k.y) << k.name;
        EXPECT_DOUBLE_EQ(c.GetImgPositionZ(), k.z) << k.name;
        EXPECT_DOUBLE_EQ(c.GetEpaisseur(), k.thickness) << k.name;
    }
}

} // namespace
} // namespace morvanetest::cutlines
