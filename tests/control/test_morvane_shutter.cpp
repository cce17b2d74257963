// Display shutters drawn by the user, on a copy of a small image in a control: the object drawn with the
// mouse and selected becomes the file's shutter, the image is read again and shows it; removing it shows the
// whole image again. A rewrite that cannot be completed (a read-only file, a step of the replacement failing)
// leaves every file byte-identical and says so in a message box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/FileRewrite.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/MouseToolState.h"
#include "platform/win32/msgbox.h"
#include "tests/control/PlayFixture.h"

namespace playtest {
namespace {

using Picture = std::vector<std::string>;

std::vector<std::string> gBoxes;

int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    gBoxes.push_back(text);
    return IDOK;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The replacement of the files with one of its steps failing: the n-th write (1: a temporary file that
// cannot be made, 2: one cut short), the copy of a former content, or the n-th rename.
class FailingRewrite : public FileRewrite {
public:
    FailingRewrite(int failOpen, int failWrite, int failCopy, int failReplace)
        : m_failOpen(failOpen), m_failWrite(failWrite), m_failCopy(failCopy), m_failReplace(failReplace) {}

protected:
    Step WriteWhole(const char* path, const BYTE* bytes, uint64_t size) override {
        ++m_writes;
        if (m_writes == m_failOpen)
            return kOpen;
        if (m_writes == m_failWrite) {
            FileRewrite::WriteWhole(path, bytes, size / 2);
            return kWrite;
        }
        return FileRewrite::WriteWhole(path, bytes, size);
    }
    bool CopyWhole(const char* from, const char* to) override {
        return ++m_copies != m_failCopy && FileRewrite::CopyWhole(from, to);
    }
    bool Replace(const char* from, const char* to) override {
        return ++m_replaces != m_failReplace && FileRewrite::Replace(from, to);
    }

private:
    int m_failOpen, m_failWrite, m_failCopy, m_failReplace;
    int m_writes = 0, m_copies = 0, m_replaces = 0;
};

class MorvaneShutter : public PlayFixture {
protected:
    static constexpr int kSide = 16;

    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!gLangFile.IsLoaded()) {
            const std::string english =
                ReadAll(std::filesystem::path(GALDRIC_SOURCE_DIR) / "resources" / "EngLang.lang");
            ASSERT_EQ(gLangFile.LoadFromMemory(english.data(), english.size()), 1);
        }
        gBoxes.clear();
        m_previousPresenter = platform::SetMessageBoxPresenter(&RecordBox);
        SetToolState(ToolState::Select);
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previousPresenter);
        SetToolState(ToolState::Select);
        PlayFixture::TearDown();
    }

    // A 16 x 16 8-bit image, every pixel 200, window 128 / 256.
    static std::string ImageBytes(int side = kSide) {
        ImageShape s;
        s.rows = s.columns = static_cast<WORD>(side);
        s.pixels = std::string(static_cast<std::size_t>(side * side), static_cast<char>(200));
        s.before = [](DicomBytes& d) {
            d.Text(0x0008, 0x0060, "CS", "OT");
            d.Text(0x0010, 0x0010, "PN", "DOE^JANE");
            d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.97", '\0');
            d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.97.1", '\0');
        };
        s.after = [](DicomBytes& d) {
            d.Text(0x0028, 0x1050, "DS", "128");
            d.Text(0x0028, 0x1051, "DS", "256");
        };
        return ImageFile(s);
    }
    // Dataset Trailing Padding, an element after Pixel Data, in explicit VR little endian.
    static std::string Trailer() { return std::string("\xFC\xFF\xFC\xFFOB\0\0\4\0\0\0\0\0\0\0", 16); }
    std::string Put(const std::string& name, const std::string& bytes) {
        std::ofstream(m_temp / name, std::ios::binary) << bytes;
        return winpath::FromNative(m_temp / name);
    }
    std::string Read(const std::string& name) const { return ReadAll(m_temp / name); }
    void Show(const std::string& path, BOOL companion = FALSE) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, companion), CMorvaneCtrl::kShown);
        PumpPending();
    }
    CDrawManager* Layer() { return m_ctrl->GetEngine().GetLayer(); }
    // The client point of an image position (column, row: pixel corners at whole numbers).
    POINT At(double column, double row) {
        CDrawManager* layer = Layer();
        return {static_cast<LONG>(layer->m_nOffsetX + column * layer->m_fZoom),
                static_cast<LONG>(layer->m_nOffsetY + row * layer->m_fZoom)};
    }
    // A rectangle or an ellipse dragged with its tool from corner to corner.
    void Drag(int tool, POINT from, POINT to) {
        SetToolState(static_cast<ToolState>(tool));
        uitest::MousePress(Hwnd(), from);
        uitest::MouseMove(Hwnd(), {(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON);
        uitest::MouseMove(Hwnd(), to, MK_LBUTTON);
        uitest::MouseRelease(Hwnd(), to);
        PumpPending();
    }
    // A freehand outline clicked point by point, the last point double-clicked.
    void Outline(const std::vector<POINT>& points) {
        SetToolState(ToolState::Freehand);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            uitest::MouseMove(Hwnd(), points[i]);
            uitest::MouseClick(Hwnd(), points[i]);
        }
        uitest::MouseMove(Hwnd(), points.back());
        uitest::MouseDoubleClick(Hwnd(), points.back());
        PumpPending();
    }
    void Command(UINT id) {
        ::SendMessageA(Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpPending();
    }
    HWND Hwnd() const { return m_ctrl->m_hWnd; }
    // The shown image, one character per image pixel sampled at its centre: '#' lit (the image's 200 shows
    // near 200; the smoothing of the stretch leaves a few levels beside a lit pixel), '.' black.
    Picture Shown() {
        // Without the overlay texts, which would write over the corners.
        m_ctrl->GetEngine().SetTextLevel(0);
        m_ctrl->Invalidate(FALSE);
        PumpPending();
        Picture rows;
        for (int r = 0; r < kSide; ++r) {
            std::string row;
            for (int c = 0; c < kSide; ++c) {
                const POINT p = At(c + 0.5, r + 0.5);
                row += (uitest::GrabPixel(Hwnd(), p.x, p.y) & 0xFF) > 100 ? '#' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The text of an element of group 0018 in the file, "(absent)" when it has none.
    std::string FileShutter(const std::string& path, WORD element) {
        DcmData data;
        if (data.LoadFile(path.c_str(), true, false) != 1)
            return "(unreadable)";
        const IOD* e = data.FindElt(0x0018, element);
        if (!e)
            return "(absent)";
        std::string text(reinterpret_cast<const char*>(e->m_value.get()), e->m_length);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.pop_back();
        return text;
    }
    DcmData* Dataset() { return reinterpret_cast<DcmData*>(m_ctrl->GetDcmData()); }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_temp.path()))
            if (e.is_regular_file())
                names.insert(e.path().filename().string());
        return names;
    }

    platform::MessageBoxPresenter m_previousPresenter = nullptr;
};

using Elements = std::vector<std::pair<WORD, std::string>>;

// The meta group of a file as written (explicit VR little endian from byte 132): each element's number and
// text, the UI padding dropped.
Elements MetaGroup(const std::string& file) {
    Elements out;
    std::size_t at = 132;
    const auto word = [&](std::size_t i) { return WORD(BYTE(file[i]) | BYTE(file[i + 1]) << 8); };
    while (at + 8 <= file.size() && word(at) == 0x0002) {
        const std::string vr = file.substr(at + 4, 2);
        const bool longForm = vr == "OB" || vr == "OW" || vr == "UN" || vr == "SQ" || vr == "UT";
        const std::size_t header = longForm ? 12 : 8;
        if (at + header > file.size())
            break;
        const std::size_t length =
            longForm ? word(at + 8) | std::size_t{word(at + 10)} << 16 : std::size_t{word(at + 6)};
        std::string text = vr == "UI" ? file.substr(at + header, length) : std::string();
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        out.push_back({word(at + 2), text});
        at += header + length;
    }
    return out;
}

// Every shape the command takes, drawn with the mouse and still selected: the file gets its shutter, the
// image is read again and shows it; the shutter's removal gives the whole image back.
TEST_F(MorvaneShutter, EachShapeDrawnBecomesTheFileShutterAndRemovalShowsTheWholeImage) {
    struct Row {
        const char* name;
        std::function<void()> draw;
        Elements elements;
        Picture shown;
    } rows[] = {
        {"rectangle",
         [this] { Drag(KindRectangle, At(12, 9), At(3, 2)); },
         {{0x1600, "RECTANGULAR"}, {0x1602, "3"}, {0x1604, "12"}, {0x1606, "2"}, {0x1608, "9"}},
         {"................", "................", "...##########...", "...##########...", "...##########...",
          "...##########...", "...##########...", "...##########...", "...##########...", "...##########...",
          "................", "................", "................", "................", "................",
          "................"}},
        {"circle",
         [this] { Drag(KindEllipse, At(3, 3), At(13, 13)); },
         {{0x1600, "CIRCULAR"}, {0x1610, "8\\8"}, {0x1612, "5"}, {0x1602, "(absent)"}},
         {"................", "................", "................", "........#.......", ".....#######....",
          "....#########...", "....#########...", "....#########...", "...###########..", "....#########...",
          "....#########...", "....#########...", ".....#######....", "........#.......", "................",
          "................"}},
        // The tool's point that follows the mouse starts one pixel right of and below the press: the
        // second vertex is (14, 4). The pixels whose centres the outline encloses are shown, as a GDI region
        // takes them: the right edges' and the last row's are not.
        {"freehand",
         [this] {
             Outline({At(2, 2), At(13, 3), At(8, 13)});
         },
         {{0x1600, "POLYGONAL"}, {0x1620, "2\\2\\4\\14\\13\\8"}, {0x1610, "(absent)"}},
         {"................", "................", "..###...........", "...########.....", "...###########..",
          "....#########...", "....########....", ".....#######....", "......#####.....", "......####......",
          ".......###......", ".......##.......", "................", "................", "................",
          "................"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = Put(std::string(row.name) + ".dcm", ImageBytes() + Trailer());
        Show(path);
        ASSERT_NE(Layer(), nullptr);
        const Picture whole = Shown();
        row.draw();
        ASSERT_NE(Layer()->GetSelected(), nullptr);
        Command(CMorvaneCtrl::kCmdApplyShutter);
        for (const auto& [element, text] : row.elements)
            EXPECT_EQ(FileShutter(path, element), text) << std::hex << element;
        const std::string written = Read(std::string(row.name) + ".dcm");
        EXPECT_TRUE(written.size() > 16 && written.substr(written.size() - 16) == Trailer())
            << "the element after Pixel Data is kept";
        // The meta group is made anew: its six elements, the writer named by a valid UID.
        EXPECT_EQ(MetaGroup(written), (Elements{{0x0000, ""},
                                                {0x0001, ""},
                                                {0x0002, "1.2.840.10008.5.1.4.1.1.7"},
                                                {0x0003, "1.2.826.0.1.3680043.10.5417.99.1"},
                                                {0x0010, "1.2.840.10008.1.2.1"},
                                                {0x0012, "2.25.26679753880205338811894744721820389708"}}));
        const Picture shuttered = Shown();
        EXPECT_EQ(shuttered, row.shown);
        uitest::GrabToPng(Hwnd(), std::string("shutter_") + row.name);
        EXPECT_EQ(Layer()->GetSelected(), nullptr) << "the object drawn is taken off";
        Command(CMorvaneCtrl::kCmdRemoveShutter);
        EXPECT_EQ(FileShutter(path, 0x1600), "(absent)");
        EXPECT_EQ(Shown(), whole);
        EXPECT_EQ(gBoxes, std::vector<std::string>{});
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"rectangle.dcm", "circle.dcm", "freehand.dcm"}));
}

// An ellipse that is not a circle, a line, or nothing selected: no shutter, the file byte-identical, the
// object kept.
TEST_F(MorvaneShutter, OtherObjectsChangeNothing) {
    struct Row {
        const char* name;
        std::function<void()> draw;
        int selectedKind; // -1: none
    } rows[] = {
        {"flat ellipse", [this] { Drag(KindEllipse, At(1, 6), At(15, 8)); }, KindEllipse},
        {"line", [this] { Drag(KindLine, At(2, 2), At(12, 12)); }, KindLine},
        {"nothing selected", [this] { Layer()->Select(nullptr); }, -1},
    };
    const std::string path = Put("im.dcm", ImageBytes());
    const std::string before = Read("im.dcm");
    Show(path);
    ASSERT_NE(Layer(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.draw();
        const CDrawObj* selected = Layer()->GetSelected();
        ASSERT_EQ(selected ? selected->m_nKind : -1, row.selectedKind);
        Command(CMorvaneCtrl::kCmdApplyShutter);
        EXPECT_TRUE(Read("im.dcm") == before);
        EXPECT_EQ(Layer()->GetSelected(), selected);
        if (selected) {
            EXPECT_TRUE(Layer()->Contains(selected));
        }
    }
    EXPECT_EQ(gBoxes, std::vector<std::string>{});
}

// The Delete key goes to the host, as any key the control has no use for, and takes no object off; the
// selected object's menu item "Delete" takes it off, and it alone.
TEST_F(MorvaneShutter, TheDeleteKeyGoesToTheHostAndTheMenuTakesTheObjectOff) {
    std::vector<LONG> keys;
    m_sink->On<MorvaneEvents::KeyDownInOcx>([&](LONG key, LONG, LONG) { keys.push_back(key); });
    Show(Put("im.dcm", ImageBytes()));
    ASSERT_NE(Layer(), nullptr);
    Drag(KindLine, At(2, 2), At(12, 12));
    const CDrawObj* line = Layer()->GetSelected();
    ASSERT_NE(line, nullptr);
    Drag(KindEllipse, At(1, 6), At(15, 8));
    const CDrawObj* ellipse = Layer()->GetSelected();
    ASSERT_NE(ellipse, nullptr);
    ASSERT_EQ(ellipse->m_nKind, KindEllipse);
    uitest::KeyClick(Hwnd(), VK_DELETE);
    PumpPending();
    EXPECT_EQ(keys, std::vector<LONG>{VK_DELETE});
    EXPECT_TRUE(Layer()->Contains(ellipse)) << "the key alone takes nothing off";
    EXPECT_EQ(Layer()->GetSelected(), ellipse);
    const auto remove = uitest::ChooseFromNextMenu({"Delete"});
    uitest::MouseClick(Hwnd(), At(15, 8), uitest::Button::Right);
    ASSERT_TRUE(uitest::PumpUntil([&] { return remove->chosen; }))
        << "the object's menu offers it: " << testing::PrintToString(remove->seen);
    PumpPending();
    EXPECT_EQ(Layer()->GetSelected(), nullptr);
    EXPECT_FALSE(Layer()->Contains(ellipse));
    EXPECT_TRUE(Layer()->Contains(line)) << "not selected: stays";
}

// A file that may not be written (a read-only disc): the user is told, the file is byte-identical and the
// image is read again from it, whole.
TEST_F(MorvaneShutter, AReadOnlyFileIsToldAndKeptByteIdentical) {
    const std::string path = Put("im.dcm", ImageBytes());
    const std::string before = Read("im.dcm");
    ASSERT_EQ(chmod((m_temp / "im.dcm").c_str(), 0444), 0);
    Show(path);
    ASSERT_NE(Layer(), nullptr);
    const Picture whole = Shown();
    Drag(KindRectangle, At(3, 2), At(12, 9));
    Command(CMorvaneCtrl::kCmdApplyShutter);
    Command(CMorvaneCtrl::kCmdRemoveShutter);
    chmod((m_temp / "im.dcm").c_str(), 0644);
    EXPECT_TRUE(Read("im.dcm") == before);
    const std::vector<std::string> told = {
        gLangFile.GetText("MsgMorvaneCtrl_shutter_notsaved").GetString(),
        gLangFile.GetText("MsgMorvaneCtrl_shutter_notremoved").GetString()};
    EXPECT_EQ(told[0].rfind("The shutter could not be saved", 0), 0u) << "the language table's own text";
    EXPECT_EQ(gBoxes, told);
    EXPECT_EQ(m_ctrl->IsImageLoaded(), TRUE);
    EXPECT_EQ(Shown(), whole);
    EXPECT_EQ(Files(), std::set<std::string>{"im.dcm"});
}

// An image shown from its half-size companion: the shutter goes into both files or neither, whichever step
// of the replacement fails; the image is read again as the companion it was.
TEST_F(MorvaneShutter, EveryFailingStepLeavesBothFilesAsTheyWere) {
    struct Row {
        const char* name;
        int failOpen, failWrite, failCopy, failReplace;
    } rows[] = {
        {"the first temporary file cannot be made", 1, 0, 0, 0}, {"the second is cut short", 0, 2, 0, 0},
        {"the copy of the companion's content", 0, 0, 1, 0},     {"the first rename", 0, 0, 0, 1},
        {"the second rename, after the first", 0, 0, 0, 2},
    };
    const std::string full = ImageBytes(2 * kSide), companion = ImageBytes();
    const std::string path = Put("IM", full);
    Put("IM.std", companion);
    Show(path, TRUE);
    ASSERT_NE(Layer(), nullptr);
    ASSERT_EQ(Dataset()->m_reducedCompanion, 1);
    const Picture whole = Shown();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gBoxes.clear();
        Drag(KindRectangle, At(3, 2), At(12, 9));
        Dataset()->m_shutterRewrite = [&row] {
            return std::make_unique<FailingRewrite>(row.failOpen, row.failWrite, row.failCopy,
                                                    row.failReplace);
        };
        Command(CMorvaneCtrl::kCmdApplyShutter);
        EXPECT_TRUE(Read("IM") == full);
        EXPECT_TRUE(Read("IM.std") == companion);
        EXPECT_EQ(Files(), (std::set<std::string>{"IM", "IM.std"}));
        EXPECT_EQ(gBoxes,
                  std::vector<std::string>{gLangFile.GetText("MsgMorvaneCtrl_shutter_notsaved").GetString()});
        ASSERT_EQ(m_ctrl->IsImageLoaded(), TRUE);
        EXPECT_EQ(Dataset()->m_reducedCompanion, 1);
        EXPECT_EQ(Shown(), whole);
    }
    // Nothing failing: both files take the shutter, the full-size one at twice the coordinates, and the
    // image read again is still the companion, so its removal reaches both files too.
    gBoxes.clear();
    Drag(KindRectangle, At(3, 2), At(12, 9));
    Command(CMorvaneCtrl::kCmdApplyShutter);
    EXPECT_EQ(FileShutter(winpath::FromNative(m_temp / "IM.std"), 0x1604), "12");
    EXPECT_EQ(FileShutter(path, 0x1604), "24");
    ASSERT_EQ(m_ctrl->IsImageLoaded(), TRUE);
    EXPECT_EQ(Dataset()->m_reducedCompanion, 1);
    Command(CMorvaneCtrl::kCmdRemoveShutter);
    EXPECT_EQ(FileShutter(winpath::FromNative(m_temp / "IM.std"), 0x1600), "(absent)");
    EXPECT_EQ(FileShutter(path, 0x1600), "(absent)");
    EXPECT_EQ(gBoxes, std::vector<std::string>{});
    EXPECT_EQ(Files(), (std::set<std::string>{"IM", "IM.std"}));
}

} // namespace
} // namespace playtest
