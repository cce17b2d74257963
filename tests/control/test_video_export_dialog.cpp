// The video export as a person meets it: "Créer la vidéo" of a control asks for a file, then the export
// dialog, driven through its own controls, writes it; its size fields, compressor list and messages; and a
// failure that says so, with no file left.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CMyRegKey.h"
#include "pixels/ModuleLanguage.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/winuser.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/msgbox.h"
#include "tests/control/PlayFixture.h"
#include "tests/support/dialog_test_support.h"
#include "tests/tools/PictureColours.h"
#include "tests/tools/VideoCheck.h"
#include "tools/CAVIGenDlg.h"

namespace playtest {
namespace {

namespace fs = std::filesystem;
using uitest::ClickDlgItem;
using uitest::PressKey;
using uitest::RunModal;

struct Box {
    std::string text;
    std::string caption;
    bool operator==(const Box&) const = default;
};
void PrintTo(const Box& b, std::ostream* out) {
    *out << "{\"" << b.text << "\", \"" << b.caption << "\"}";
}
std::vector<Box> gBoxes;
std::string gChosen;   // the save dialog's answer; empty: cancelled
std::string gProposed; // the name it was offered
std::string gFolder;   // and the folder it opened in
std::string gFilter;
std::string gKeepIn; // set: the save dialog is answered with the name it proposed, in this folder

std::string Text(HWND dlg, int id) {
    char text[256] = {};
    GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
}

std::string RegistryText(const char* value) {
    CMyRegKey key;
    const std::string path =
        std::string(kProductRegKey) + "\\" + "Générale"_cp1252 + "\\" + "Vidéo Options"_cp1252;
    std::unique_ptr<char[]> text = key.ReadValue(HKEY_LOCAL_MACHINE, path.c_str(), value);
    return text ? text.get() : "(none)";
}

// Types the text into the dialog's field, as keys, after a click into it.
void TypeInto(HWND dlg, int id, const std::string& text) {
    ClickDlgItem(dlg, id);
    for (char c : text)
        uitest::KeyClick(GetDlgItem(dlg, id), c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, c);
}

// Empties the field with End and Backspace, as a person would.
void EmptyField(HWND dlg, int id) {
    ClickDlgItem(dlg, id);
    const HWND field = GetDlgItem(dlg, id);
    uitest::KeyClick(field, VK_END);
    for (std::size_t i = Text(dlg, id).size(); i > 0; --i)
        uitest::KeyClick(field, VK_BACK, '\b');
}

class VideoExportDialog : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string english = ReadAll(fs::path(GALDRIC_SOURCE_DIR) / "resources" / "EngLang.lang");
        gLangFile.Clear();
        ASSERT_EQ(gLangFile.LoadFromMemory(english.data(), english.size()), 1);
        gModuleLanguage = 2;
        gBoxes.clear();
        gChosen.clear();
        gKeepIn.clear();
        m_previousBox = platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR caption, UINT) {
            gBoxes.push_back({text, caption});
            return IDOK;
        });
        m_previousFile = platform::SetFileDialogPresenter(
            [](const platform::FileDialogRequest& request, platform::FileDialogAnswer& answer) {
                gProposed = request.fileName;
                gFolder = request.initialFolder;
                gFilter =
                    request.filters.empty() ? "" : request.filters[0].first + "|" + request.filters[0].second;
                if (!gKeepIn.empty()) {
                    answer.paths = {(fs::path(gKeepIn) / fs::u8path(request.fileName)).string()};
                    return true;
                }
                if (gChosen.empty())
                    return false;
                answer.paths = {gChosen};
                return true;
            });
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previousBox);
        platform::SetFileDialogPresenter(m_previousFile);
        gLangFile.Clear();
        gModuleLanguage = 1;
        PlayFixture::TearDown();
    }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Files(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static Box Said(const char* key) { return {gLangFile.GetText(key).GetString(), "Ovrel."}; }

    platform::MessageBoxPresenter m_previousBox = nullptr;
    platform::FileDialogPresenter m_previousFile = nullptr;
};

// A single frame is refused; a cancelled save dialog writes nothing; a chosen file is written by the dialog's
// "Generate" with the first compressor (uncompressed frames): 5 frames of 16 x 16 at 25 per second.
TEST_F(VideoExportDialog, CreateVideoAsksForAFileAndTheDialogWritesIt) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("one.dcm", 1).c_str(), TRUE, 0, FALSE), 0);
    EXPECT_EQ(m_ctrl->CreateAVIFile(), FALSE);
    EXPECT_EQ(gBoxes, (std::vector<Box>{{gLangFile.GetText("MsgMorvaneCtrl_imagenotmultiframe").GetString(),
                                         gLangFile.GetText("MsgMorvaneCtrl_KX_Morvane").GetString()}}));
    gBoxes.clear();

    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    const std::vector<std::string> before = Files(m_temp.path());
    EXPECT_EQ(m_ctrl->CreateAVIFile(), FALSE) << "cancelled";
    EXPECT_EQ(Files(m_temp.path()), before);
    EXPECT_EQ(gFilter, "Video files (*.avi)|*.avi");

    const fs::path clip = fs::path(m_temp.path()) / "clip.avi";
    gChosen = clip.string();
    const INT_PTR result = RunModal([&] { return m_ctrl->CreateAVIFile(); }, {[&](HWND dlg) {
                                        EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_WIDTH), "16");
                                        EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_HEIGHT), "16");
                                        EXPECT_TRUE(m_ctrl->IsCreatingAVIFileActive() == FALSE);
                                        ClickDlgItem(dlg, IDOK);
                                    }});
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(gBoxes, (std::vector<Box>{Said("MsgZT_AVIGenDlg_WithSucces")}));
    EXPECT_EQ(videocheck::Describe(clip.string()),
              "codec_name=rawvideo\nwidth=16\nheight=16\nr_frame_rate=25/1\nnb_read_frames=5\n");
    EXPECT_EQ(RegistryText("Vidéo Codec"_cp1252), "Uncompressed frames (RGB 24-bit)");
}

// The sample disc's XA run: the dialog's texts in English, a letter refused in the width, the height
// following the width, Motion-JPEG chosen with the keyboard; the video written at 128 x 128 and the choice
// remembered for the next export.
TEST_F(VideoExportDialog, TheSampleRunExportedAtAChosenSizeAndCompressor) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(
                  winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P3/ST2/SE1/IM1").c_str(), TRUE,
                  0, FALSE),
              0);
    const fs::path clip = fs::path(m_temp.path()) / "run.avi";
    gChosen = clip.string();
    const INT_PTR result =
        RunModal([&] { return m_ctrl->CreateAVIFile(); },
                 {[&](HWND dlg) {
                      char caption[64] = {};
                      GetWindowTextA(dlg, caption, sizeof caption);
                      EXPECT_STREQ(caption, "Video");
                      EXPECT_EQ(Text(dlg, IDOK), "&Generate");
                      EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_CLOSE), "&Close");
                      EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_IMAGE_WIDTH), "(512)");
                      EXPECT_EQ(SendDlgItemMessageA(dlg, CAVIGenDlg::IDC_CODEC, CB_GETCOUNT, 0, 0), 3);
                      EXPECT_EQ(SendDlgItemMessageA(dlg, CAVIGenDlg::IDC_FORMATS, LB_GETCOUNT, 0, 0), 1);
                      char line[64] = {};
                      SendDlgItemMessageA(dlg, CAVIGenDlg::IDC_FORMATS, LB_GETTEXT, 0,
                                          reinterpret_cast<LPARAM>(line));
                      EXPECT_STREQ(line, "Valid depths: 24 32");
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, CAVIGenDlg::IDC_QUALITY)))
                          << "no quality uncompressed";
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, CAVIGenDlg::IDC_CONFIGURE)));
                      uitest::GrabToPng(dlg, "video_export_dialog");
                      ClickDlgItem(dlg, CAVIGenDlg::IDC_WIDTH);
                  },
                  [&](HWND dlg) { TypeInto(dlg, CAVIGenDlg::IDC_WIDTH, "q"); },
                  [&](HWND dlg) {
                      EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_WIDTH), "512") << "a letter is refused";
                      EmptyField(dlg, CAVIGenDlg::IDC_WIDTH);
                  },
                  [&](HWND dlg) {
                      EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_HEIGHT), "") << "an empty width empties the height";
                      TypeInto(dlg, CAVIGenDlg::IDC_WIDTH, "128");
                  },
                  [&](HWND dlg) {
                      EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_HEIGHT), "128");
                      ClickDlgItem(dlg, CAVIGenDlg::IDC_CODEC);
                  },
                  [&](HWND dlg) {
                      EXPECT_EQ(uitest::FocusedId(dlg), CAVIGenDlg::IDC_CODEC);
                      PressKey(dlg, VK_DOWN);
                  },
                  [&](HWND dlg) {
                      EXPECT_EQ(SendDlgItemMessageA(dlg, CAVIGenDlg::IDC_CODEC, CB_GETCURSEL, 0, 0), 1);
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, CAVIGenDlg::IDC_QUALITY)));
                      EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_QUALITY_VALUE), "85 ");
                      uitest::GrabToPng(dlg, "video_export_dialog_mjpeg");
                      ClickDlgItem(dlg, IDOK);
                  }});
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(gBoxes, (std::vector<Box>{Said("MsgZT_AVIGenDlg_WithSucces")}));
    EXPECT_EQ(videocheck::Describe(clip.string()),
              "codec_name=mjpeg\nwidth=128\nheight=128\nr_frame_rate=30/1\nnb_read_frames=30\n");
    EXPECT_EQ(RegistryText("Vidéo Codec"_cp1252), "Motion JPEG (FFmpeg)");
    EXPECT_EQ(RegistryText("Qualité"_cp1252), "85");

    // The next export starts from the remembered compressor.
    gChosen = (fs::path(m_temp.path()) / "again.avi").string();
    RunModal([&] { return m_ctrl->CreateAVIFile(); }, {[&](HWND dlg) {
                 EXPECT_EQ(SendDlgItemMessageA(dlg, CAVIGenDlg::IDC_CODEC, CB_GETCURSEL, 0, 0), 1);
                 ClickDlgItem(dlg, CAVIGenDlg::IDC_CLOSE);
             }});
    EXPECT_FALSE(fs::exists(gChosen)) << "closed without generating";
}

// While the frames are written the bar shows and only "Generate" and "Close" wait for the end, with the
// compressor list and its settings (closing or changing that compressor would break the file); the size,
// the quality and "About" stay open to the person.
TEST_F(VideoExportDialog, OnlyTheButtonsAndTheCompressorWaitDuringGeneration) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    gChosen = (fs::path(m_temp.path()) / "clip.avi").string();
    struct During {
        HWND progress = nullptr;
        HWND dlg = nullptr;
        std::vector<std::pair<int, bool>> enabled; // at the first step of the bar
        bool barShown = false;
    } during;
    const int hook = platform::AddMessageHook(
        [](void* context, const platform::MessageRecord& r) {
            auto& d = *static_cast<During*>(context);
            if (r.message != PBM_STEPIT || r.hwnd != d.progress || !d.enabled.empty())
                return;
            d.barShown = IsWindowVisible(d.progress);
            for (int id : {int(IDOK), int(CAVIGenDlg::IDC_CLOSE), int(CAVIGenDlg::IDC_CODEC),
                           int(CAVIGenDlg::IDC_CONFIGURE), int(CAVIGenDlg::IDC_WIDTH), int(CAVIGenDlg::IDC_HEIGHT),
                           int(CAVIGenDlg::IDC_QUALITY), int(CAVIGenDlg::IDC_ABOUT)})
                d.enabled.emplace_back(id, IsWindowEnabled(GetDlgItem(d.dlg, id)) != FALSE);
        },
        &during);
    ASSERT_NE(hook, 0);
    RunModal([&] { return m_ctrl->CreateAVIFile(); },
             {[&](HWND dlg) { ClickDlgItem(dlg, CAVIGenDlg::IDC_CODEC); },
              [&](HWND dlg) { PressKey(dlg, VK_DOWN); },
              [&](HWND dlg) {
                  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dlg, CAVIGenDlg::IDC_QUALITY))) << "Motion-JPEG";
                  during.dlg = dlg;
                  during.progress = GetDlgItem(dlg, CAVIGenDlg::IDC_PROGRESS);
                  EXPECT_FALSE(IsWindowVisible(during.progress));
                  ClickDlgItem(dlg, IDOK);
              }});
    platform::RemoveMessageHook(hook);
    EXPECT_EQ(gBoxes, (std::vector<Box>{Said("MsgZT_AVIGenDlg_WithSucces")}));
    EXPECT_TRUE(during.barShown);
    EXPECT_EQ(during.enabled, (std::vector<std::pair<int, bool>>{{IDOK, false},
                                                                  {CAVIGenDlg::IDC_CLOSE, false},
                                                                  {CAVIGenDlg::IDC_CODEC, false},
                                                                  {CAVIGenDlg::IDC_CONFIGURE, false},
                                                                  {CAVIGenDlg::IDC_WIDTH, true},
                                                                  {CAVIGenDlg::IDC_HEIGHT, true},
                                                                  {CAVIGenDlg::IDC_QUALITY, true},
                                                                  {CAVIGenDlg::IDC_ABOUT, true}}));
}

// Sizes that make no frame or that the compressor refuses keep the dialog open with a message; a file that
// cannot be written ends it with the failure said, no file written and nothing remembered.
TEST_F(VideoExportDialog, RefusedSizesAndAFailureAreSaid) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    const fs::path folder = fs::path(m_temp.path()) / "out";
    fs::create_directories(folder);
    gChosen = (folder / "clip.avi").string();
    // A click into the width first (the first click after the dialog opens or a message closes only
    // activates it), then the size typed, then tried once the keys have reached the field.
    const auto focus = [](HWND dlg) { ClickDlgItem(dlg, CAVIGenDlg::IDC_WIDTH); };
    const auto type = [](const char* width) {
        return [width](HWND dlg) {
            EmptyField(dlg, CAVIGenDlg::IDC_WIDTH);
            TypeInto(dlg, CAVIGenDlg::IDC_WIDTH, width);
        };
    };
    const auto generate = [](const char* width) {
        return [width](HWND dlg) {
            EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_WIDTH), width);
            ClickDlgItem(dlg, IDOK);
        };
    };
    const INT_PTR result = RunModal([&] { return m_ctrl->CreateAVIFile(); },
                                    {focus, type("3"), generate("3"), focus, type("9000"), generate("9000"),
                                     focus, type("16"), [&](HWND dlg) {
                                         // The folder goes after the file was chosen.
                                         fs::remove_all(folder);
                                         generate("16")(dlg);
                                     }});
    EXPECT_EQ(result, TRUE);
    // The failure names the file and the cause.
    Box failed = Said("MsgZT_AVIGenDlg_EchecOperation");
    failed.text += "\n" + (folder / "clip.avi").string() + "\n" +
                   gLangFile.GetText("MsgOutput_MissingFolder").GetString();
    EXPECT_EQ(gBoxes, (std::vector<Box>{Said("MsgZT_AVIGenDlg_fieldsNotNull"),
                                        Said("MsgZT_AVIGenDlg_sizeRefused"), failed}));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(RegistryText("Vidéo Codec"_cp1252), "") << "written empty at the start, not on failure";
}

// The dialog's texts follow the language file: Spanish.
TEST_F(VideoExportDialog, TheDialogSpeaksTheLanguageOfTheDisc) {
    const std::string spanish = ReadAll(fs::path(GALDRIC_SOURCE_DIR) / "resources" / "EspLang.lang");
    gLangFile.Clear();
    ASSERT_EQ(gLangFile.LoadFromMemory(spanish.data(), spanish.size()), 1);
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    gChosen = (fs::path(m_temp.path()) / "clip.avi").string();
    RunModal([&] { return m_ctrl->CreateAVIFile(); }, {[&](HWND dlg) {
                 char caption[64] = {};
                 GetWindowTextA(dlg, caption, sizeof caption);
                 EXPECT_STREQ(caption, "V\xED" "deo");
                 EXPECT_EQ(Text(dlg, IDOK), "&Generar");
                 EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_CLOSE), "&Cerrar");
                 EXPECT_EQ(Text(dlg, CAVIGenDlg::IDC_WIDTH_LABEL), "Anchura:");
                 uitest::GrabToPng(dlg, "video_export_dialog_spanish");
                 ClickDlgItem(dlg, CAVIGenDlg::IDC_CLOSE);
             }});
    EXPECT_TRUE(gBoxes.empty());
}

// The dialog and its texts are painted on the pattern of bitmap 253, the texts in their blue with no
// background of their own; the edit fields keep their own colours.
TEST_F(VideoExportDialog, TheDialogIsPaintedWithThePatternOfItsPicture) {
    const std::set<DWORD> tile = PictureColours(kDialogPatternPicture);
    ASSERT_GE(tile.size(), 2u);
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    gChosen = (fs::path(m_temp.path()) / "clip.avi").string();
    RunModal([&] { return m_ctrl->CreateAVIFile(); }, {[&](HWND dlg) {
                 uitest::GrabToPng(dlg, "video_export_dialog_pattern");
                 // The margin left of the controls, and a label: the picture's colours, and the label's
                 // letters in 0xC7601B blended into them.
                 const RECT label = uitest::RectInParent(::GetDlgItem(dlg, CAVIGenDlg::IDC_WIDTH_LABEL));
                 std::set<DWORD> margin;
                 int outside = 0;
                 for (DWORD c : uitest::GrabPixels(dlg, {0, 0, label.left, label.bottom})) {
                     margin.insert(c);
                     outside += !tile.count(c);
                 }
                 EXPECT_EQ(outside, 0) << "the margin shows the picture's colours only";
                 EXPECT_GE(margin.size(), 2u) << "a pattern, not a plain fill";
                 const HWND labelHwnd = ::GetDlgItem(dlg, CAVIGenDlg::IDC_WIDTH_LABEL);
                 RECT inLabel;
                 ::GetClientRect(labelHwnd, &inLabel);
                 int blue = 0;
                 for (DWORD c : uitest::GrabPixels(labelHwnd, inLabel))
                     blue += !tile.count(c) && GetBValue(c) > GetRValue(c) + 60;
                 EXPECT_GT(blue, 10) << "the letters";
                 // Past the end of its text the label shows the pattern: no field of its own.
                 outside = 0;
                 for (DWORD c :
                      uitest::GrabPixels(labelHwnd, {inLabel.right - 3, 0, inLabel.right, inLabel.bottom}))
                     outside += !tile.count(c);
                 EXPECT_EQ(outside, 0) << "no background of the label's own";
                 RECT field;
                 ::GetClientRect(::GetDlgItem(dlg, CAVIGenDlg::IDC_WIDTH), &field);
                 EXPECT_EQ(uitest::GrabClientPixel(::GetDlgItem(dlg, CAVIGenDlg::IDC_WIDTH), field.right - 3,
                                                   field.bottom / 2),
                           RGB(255, 255, 255))
                     << "an edit field keeps its colours";
                 ClickDlgItem(dlg, CAVIGenDlg::IDC_CLOSE);
             }});
}

// Each button of the video dialog shows its whole caption, in each of the three languages.
TEST_F(VideoExportDialog, EveryButtonShowsItsWholeTextInEachLanguage) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    gChosen = (fs::path(m_temp.path()) / "clip.avi").string();
    for (const char* file : {"FrLang.lang", "EngLang.lang", "EspLang.lang"}) {
        SCOPED_TRACE(file);
        const std::string texts = ReadAll(fs::path(GALDRIC_SOURCE_DIR) / "resources" / file);
        gLangFile.Clear();
        ASSERT_EQ(gLangFile.LoadFromMemory(texts.data(), texts.size()), 1);
        RunModal([&] { return m_ctrl->CreateAVIFile(); }, {[&](HWND dlg) {
                     for (int id : {IDOK, int(CAVIGenDlg::IDC_CONFIGURE), int(CAVIGenDlg::IDC_ABOUT),
                                    int(CAVIGenDlg::IDC_CLOSE)}) {
                         // Inside the raised frame, the two columns at each side hold the face alone: a
                         // text too wide for the button is cut there.
                         const HWND button = ::GetDlgItem(dlg, id);
                         RECT r;
                         ::GetClientRect(button, &r);
                         const std::vector<DWORD> px = uitest::GrabPixels(button, r);
                         const auto at = [&](int x, int y) { return px[std::size_t(y) * r.right + x]; };
                         int ink = 0;
                         for (int y = 3; y < r.bottom - 3; ++y)
                             for (int x : {2, 3, int(r.right) - 4, int(r.right) - 3})
                                 ink += at(x, y) != at(2, 3);
                         EXPECT_EQ(ink, 0) << Text(dlg, id);
                     }
                     uitest::GrabToPng(dlg, std::string("video_dialog_") + file);
                     ClickDlgItem(dlg, CAVIGenDlg::IDC_CLOSE);
                 }});
    }
}

// "Créer la vidéo" and "Exporter JPG" open in the user's own folder, never in the disc's read-only program
// folder, and propose the patient's name cleaned: no '^' between its parts, nothing a file name cannot hold.
TEST_F(VideoExportDialog, SaveDialogsOpenInTheHomeFolderWithACleanName) {
    const fs::path home = fs::path(m_temp.path()) / "home";
    fs::create_directories(home);
    const char* previousHome = std::getenv("HOME");
    const std::string keptHome = previousHome ? previousHome : "";
    ::setenv("HOME", home.c_str(), 1);
    ImageShape shape;
    shape.rows = shape.columns = 16;
    shape.frames = 3;
    shape.pixels = std::string(3 * 256, '\x40');
    shape.before = [](DicomBytes& d) {
        d.Text(0x0008, 0x0060, "CS", "XA");
        d.Text(0x0010, 0x0010, "PN", "DOE^JOHN:JR/X");
    };
    std::ofstream(fs::path(m_temp.path()) / "named.dcm", std::ios::binary) << ImageFile(shape);
    ASSERT_EQ(
        m_ctrl->BuildBitmapFromFile(
            winpath::FromNative((fs::path(m_temp.path()) / "named.dcm").string()).c_str(), TRUE, 0, FALSE),
        0);
    struct Row {
        const char* what;
        std::function<void()> open;
        std::string nameStart;
    };
    const Row rows[] = {
        {"video", [&] { m_ctrl->CreateAVIFile(); }, "DOE_JOHN_JR_X"},
        {"JPEG", [&] { ::SendMessageA(m_ctrl->m_hWnd, WM_COMMAND, 32788, 0); }, "DOE JOHN_JR_X"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        gProposed.clear();
        gFolder.clear();
        row.open();
        EXPECT_EQ(gProposed.rfind(row.nameStart, 0), 0u) << gProposed;
        EXPECT_EQ(gProposed.find_first_of("^/\\:"), std::string::npos) << gProposed;
        EXPECT_TRUE(fs::equivalent(gFolder, home)) << gFolder;
    }
    ::setenv("HOME", keptHome.c_str(), 1);
}

// "Create video" from the viewport's menu on the sample run of a patient whose name has a letter beyond ASCII
// and whose image has no frame line: the name proposed is the name of the file written when the person keeps
// it, whole, without a separator for the empty line.
TEST_F(VideoExportDialog, TheNameProposedIsTheFileWritten) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(
                  winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P2/ST1/SE1/IM1").c_str(), TRUE,
                  0, FALSE),
              0);
    const fs::path folder = fs::path(m_temp.path()) / "videos";
    fs::create_directories(folder);
    gKeepIn = folder.string();
    const INT_PTR result = RunModal(
        [&] {
            const auto choice = uitest::ChooseFromNextMenu({"Create &video"});
            uitest::MouseClick(m_ctrl->m_hWnd, {100, 100}, uitest::Button::Right);
            uitest::PumpUntil([&] { return choice->chosen; });
            return INT_PTR(choice->chosen);
        },
        {[&](HWND dlg) { ClickDlgItem(dlg, IDOK); }});
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(gProposed, "M\xC3\x9CLLER_ANNA_Exam1.avi");
    EXPECT_EQ(Files(folder), (std::vector<std::string>{gProposed}));
    EXPECT_EQ(gBoxes, (std::vector<Box>{Said("MsgZT_AVIGenDlg_WithSucces")}));
}

} // namespace
} // namespace playtest
