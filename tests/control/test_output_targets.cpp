// The outputs of a control that a person names, as the person meets them: "Export JPG" and "Create video" of
// the viewport's menu with their save dialogs, and the raster a host asks for by its dispatch call. What is
// no file at the name chosen (a FIFO, a socket, a device, a folder, a link to one) is refused at once,
// unopened and untouched, with the path; a link to a file is written through, the link kept; a target the
// system refuses is said once, with the path as the dialog showed it and the cause, in the interface's
// language.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "pixels/JpegExport.h"
#include "pixels/ModuleLanguage.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/ui_language.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/output_file.h"
#include "tests/control/PlayFixture.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/msgbox_test_support.h"
#include "tools/CAVIGenDlg.h"

namespace playtest::outputs {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> gBoxes;
std::vector<std::string> gAnswers; // the save dialog's answers in turn; none left: cancelled
std::size_t gAsked = 0;
bool gVideoDialogOpened = false;

// Closes a video dialog that should never have opened ("Close": Escape does nothing there), and says so.
void CALLBACK CloseAnyVideoDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND dialog = uitest::ActiveDialog()) {
        gVideoDialogOpened = true;
        ::PostMessageA(dialog, WM_COMMAND, CAVIGenDlg::IDC_CLOSE, 0);
    }
}

struct Language {
    const char* file;
    const char* tag; // the platform's own texts
    int code;
};
const Language kEnglish{"EngLang.lang", "en", 2};
const Language kFrench{"FrLang.lang", "fr", 1};

class OutputTargets : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        Speak(kEnglish);
        gBoxes.clear();
        gAnswers.clear();
        gAsked = 0;
        m_previousBox = platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR, UINT type) {
            gBoxes.push_back(text);
            // The overwrite question is answered Yes: the person means that file.
            return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
        m_previousFile = platform::SetFileDialogPresenter(
            [](const platform::FileDialogRequest&, platform::FileDialogAnswer& answer) {
                if (gAsked >= gAnswers.size())
                    return false;
                answer.paths = {gAnswers[gAsked++]};
                return true;
            });
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 3).c_str(), TRUE, 0, FALSE), 0);
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previousBox);
        platform::SetFileDialogPresenter(m_previousFile);
        gLangFile.Clear();
        gModuleLanguage = 1;
        platform::SetUiLanguage("en");
        PlayFixture::TearDown();
    }

    static void Speak(const Language& language) {
        std::ifstream in(fs::path(GALDRIC_SOURCE_DIR) / "resources" / language.file, std::ios::binary);
        const std::string texts((std::istreambuf_iterator<char>(in)), {});
        gLangFile.Clear();
        ASSERT_EQ(gLangFile.LoadFromMemory(texts.data(), texts.size()), 1);
        gModuleLanguage = language.code;
        platform::SetUiLanguage(language.tag);
    }
    static std::string Text(const char* key) { return gLangFile.GetText(key).GetString(); }
    // The viewport's menu item, chosen as a person does: a right click, then the item.
    void ChooseFromMenu(const char* key, const std::function<void()>& inside = {}) {
        const auto choice = uitest::ChooseFromNextMenu({Text(key)});
        uitest::MouseClick(m_ctrl->m_hWnd, {100, 100}, uitest::Button::Right);
        uitest::PumpUntil([&] { return choice->chosen; });
        if (inside)
            inside();
        PumpPending();
    }
    // The video's dialog run to its end with "Generate".
    void CreateVideo() {
        uitest::RunModal(
            [&] {
                ChooseFromMenu("Msgkx_creat_video");
                return INT_PTR(0);
            },
            {[](HWND dlg) { uitest::ClickDlgItem(dlg, IDOK); }});
    }
    static std::string NoFileBox(const std::string& path, const Language& language) {
        return path + (language.code == 1
                           ? "\nCe n'est pas un fichier : rien ne peut y \xEAtre enregistr\xE9."
                             "\nChoisissez un autre nom."
                           : "\nThis is not a file: nothing can be saved there.\nChoose another name.");
    }
    std::vector<outputtest::NoFile> NoFiles(const std::string& extension) {
        fs::create_directories(m_temp / "out");
        std::vector<outputtest::NoFile> made = outputtest::MakeNoFiles(m_temp / "out", "target", extension);
        EXPECT_EQ(made.size(), 4u);
        const std::string link = m_temp / ("out/to_fifo" + extension);
        EXPECT_EQ(::symlink(made[0].path.c_str(), link.c_str()), 0);
        made.push_back({"link to a FIFO", link});
        return made;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    platform::MessageBoxPresenter m_previousBox = nullptr;
    platform::FileDialogPresenter m_previousFile = nullptr;
};

// "Export JPG" onto what is no file: the save dialog refuses it with the path and asks again (cancelled
// here); nothing is opened or replaced. Onto a link to an earlier JPEG, confirmed: the file it leads to is
// the new picture, the link stays a link.
TEST_F(OutputTargets, TheJpegExportRefusesWhatIsNoFileAndWritesThroughALink) {
    const std::vector<outputtest::NoFile> targets = NoFiles(".jpg");
    outputtest::FifoGuard guard(targets[0].path);
    for (const outputtest::NoFile& target : targets) {
        SCOPED_TRACE(target.what);
        const outputtest::Node before = outputtest::NodeAt(target.path);
        gBoxes.clear();
        gAnswers = {target.path};
        gAsked = 0;
        ChooseFromMenu("Msgkx_Export_jpg");
        EXPECT_EQ(gAsked, 1u);
        EXPECT_EQ(gBoxes, std::vector<std::string>{NoFileBox(target.path, kEnglish)});
        EXPECT_EQ(outputtest::NodeAt(target.path), before) << "what stood there is untouched";
    }
    EXPECT_FALSE(guard.Written());

    std::ofstream(m_temp / "out/earlier.jpg") << "an earlier picture";
    ASSERT_EQ(::symlink((m_temp / "out/earlier.jpg").c_str(), (m_temp / "out/link.jpg").c_str()), 0);
    gBoxes.clear();
    gAnswers = {m_temp / "out/link.jpg"};
    gAsked = 0;
    ChooseFromMenu("Msgkx_Export_jpg");
    ASSERT_EQ(gBoxes.size(), 1u) << "only the question before replacing it";
    EXPECT_NE(gBoxes[0].find("already exists"), std::string::npos) << gBoxes[0];
    EXPECT_TRUE(fs::is_symlink(m_temp / "out/link.jpg"));
    EXPECT_EQ(Read(m_temp / "out/earlier.jpg").rfind("\xFF\xD8\xFF", 0), 0u)
        << "the picture, through the link";
    for (const auto& e : fs::directory_iterator(m_temp / "out"))
        EXPECT_EQ(e.path().filename().string().find(".jpg."), std::string::npos) << "nothing left aside";
}

// A JPEG the target refuses (a system folder that takes no file, a missing folder, a full medium) is said
// once: "Cannot create the file", the path as the dialog showed it, the cause; in English and in French.
TEST_F(OutputTargets, AJpegTheTargetRefusesIsSaidOnceWithThePathAndTheCause) {
    struct Full {
        static std::FILE* Open(const char*) { return std::fopen("/dev/full", "wb"); }
    };
    struct Row {
        std::string path;
        const char* cause;
        bool full = false;
    };
    const Row rows[] = {{"/proc/x.jpg", "MsgOutput_ReadOnly"},
                        {m_temp / "gone/x.jpg", "MsgOutput_MissingFolder"},
                        {m_temp / "full.jpg", "MsgOutput_Full", true}};
    for (const Language& language : {kEnglish, kFrench}) {
        SCOPED_TRACE(language.file);
        Speak(language);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.path);
            gBoxes.clear();
            gAnswers = {row.path};
            gAsked = 0;
            const JpegFileOpener previous = SetJpegFileOpener(row.full ? &Full::Open : nullptr);
            ChooseFromMenu("Msgkx_Export_jpg");
            SetJpegFileOpener(previous);
            EXPECT_EQ(gBoxes, std::vector<std::string>{Text("MsgQD_MorvaneCtrl_CantopenFile") + "\n" +
                                                       row.path + "\n" + Text(row.cause)});
            EXPECT_FALSE(fs::exists(row.path));
        }
    }
    EXPECT_EQ(gBoxes[0].find("C:\\"), std::string::npos) << "the native path, never the Windows form";
}

// The shown image's file gone or damaged since it was shown: the export says so with that file, and does not
// blame the target, which refused nothing.
TEST_F(OutputTargets, AJpegOfAnImageWhoseFileWentIsSaidWithThatFile) {
    const std::string shown = m_temp / "run.dcm";
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "gone");
        fs::remove(shown);
        if (damaged)
            std::ofstream(shown) << "no longer an image";
        gBoxes.clear();
        gAnswers = {m_temp / "out.jpg"};
        gAsked = 0;
        ChooseFromMenu("Msgkx_Export_jpg");
        const std::string text = Text(damaged ? "Msgkx_export_unreadable" : "Msgkx_export_missing");
        EXPECT_EQ(gBoxes, std::vector<std::string>{text.substr(0, text.find("%s")) + shown});
        EXPECT_FALSE(fs::exists(m_temp / "out.jpg"));
    }
}

// "Create video" onto what is no file is refused by its save dialog; onto a link, the video is written
// through it; a medium that runs out while the video is written is said with the file and the cause.
TEST_F(OutputTargets, TheVideoExportRefusesWhatIsNoFileAndWritesThroughALink) {
    const std::vector<outputtest::NoFile> targets = NoFiles(".avi");
    outputtest::FifoGuard guard(targets[0].path);
    gVideoDialogOpened = false;
    const UINT_PTR timer = ::SetTimer(m_host.m_hWnd, 77, 20, &CloseAnyVideoDialog);
    for (const outputtest::NoFile& target : targets) {
        SCOPED_TRACE(target.what);
        const outputtest::Node before = outputtest::NodeAt(target.path);
        gBoxes.clear();
        gAnswers = {target.path};
        gAsked = 0;
        ChooseFromMenu("Msgkx_creat_video");
        EXPECT_EQ(gBoxes, std::vector<std::string>{NoFileBox(target.path, kEnglish)});
        EXPECT_EQ(outputtest::NodeAt(target.path), before);
    }
    ::KillTimer(m_host.m_hWnd, timer);
    EXPECT_FALSE(gVideoDialogOpened) << "no video was begun";
    EXPECT_FALSE(guard.Written());

    std::ofstream(m_temp / "out/earlier.avi") << "an earlier video";
    ASSERT_EQ(::symlink((m_temp / "out/earlier.avi").c_str(), (m_temp / "out/link.avi").c_str()), 0);
    gBoxes.clear();
    gAnswers = {m_temp / "out/link.avi"};
    gAsked = 0;
    CreateVideo();
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_NE(gBoxes[0].find("already exists"), std::string::npos) << gBoxes[0];
    EXPECT_EQ(gBoxes[1], Text("MsgZT_AVIGenDlg_WithSucces"));
    EXPECT_TRUE(fs::is_symlink(m_temp / "out/link.avi"));
    EXPECT_EQ(Read(m_temp / "out/earlier.avi").rfind("RIFF", 0), 0u) << "the video, through the link";

    struct Full {
        static int Fault(const std::string&) { return ENOSPC; }
    };
    gBoxes.clear();
    gAnswers = {m_temp / "out/full.avi"};
    gAsked = 0;
    const winfile::OutputCommitFault previous = winfile::SetOutputCommitFault(&Full::Fault);
    CreateVideo();
    winfile::SetOutputCommitFault(previous);
    EXPECT_EQ(gBoxes, std::vector<std::string>{Text("MsgZT_AVIGenDlg_EchecOperation") + "\n" +
                                               (m_temp / "out/full.avi") + "\n" + Text("MsgOutput_Full")});
    EXPECT_FALSE(fs::exists(m_temp / "out/full.avi"));
}

// The raster a host asks for (WriteBitsInFile) onto what is no file: refused at once, unopened and
// untouched, said with the path and the cause; onto a link to an earlier raster, written through it.
TEST_F(OutputTargets, TheRasterRefusesWhatIsNoFileAndWritesThroughALink) {
    const std::vector<outputtest::NoFile> targets = NoFiles(".raw");
    outputtest::FifoGuard guard(targets[0].path);
    for (const outputtest::NoFile& target : targets) {
        SCOPED_TRACE(target.what);
        const outputtest::Node before = outputtest::NodeAt(target.path);
        gBoxes.clear();
        EXPECT_EQ(m_ctrl->WriteBitsInFile(winpath::FromNative(target.path).c_str(), 0, 0, 0), 0);
        EXPECT_EQ(gBoxes, std::vector<std::string>{Text("MsgQD_MorvaneCtrl_CantopenFile") + "\n" +
                                                   target.path + "\n" + Text("MsgOutput_NotAFile")});
        EXPECT_EQ(outputtest::NodeAt(target.path), before);
    }
    EXPECT_FALSE(guard.Written());

    std::ofstream(m_temp / "out/earlier.raw") << "an earlier raster";
    ASSERT_EQ(::symlink((m_temp / "out/earlier.raw").c_str(), (m_temp / "out/link.raw").c_str()), 0);
    gBoxes.clear();
    const LONG written =
        m_ctrl->WriteBitsInFile(winpath::FromNative(m_temp / "out/link.raw").c_str(), 0, 0, 0);
    EXPECT_GT(written, 0);
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_TRUE(fs::is_symlink(m_temp / "out/link.raw"));
    EXPECT_EQ(fs::file_size(m_temp / "out/earlier.raw"), 12u + static_cast<std::uintmax_t>(written));
}

// One such message as the person sees it, kept as a picture: a JPEG onto a full medium, in French.
TEST_F(OutputTargets, TheMessageOfAFullMediumShowsThePathAndTheCause) {
    Speak(kFrench);
    uitest::MessageBoxAnswers person({"OK"});
    person.KeepPictures("output_jpeg_full_medium_french");
    struct Full {
        static std::FILE* Open(const char*) { return std::fopen("/dev/full", "wb"); }
    };
    gAnswers = {m_temp / "cl\xC3\xA9.jpg"};
    const JpegFileOpener previous = SetJpegFileOpener(&Full::Open);
    ChooseFromMenu("Msgkx_Export_jpg");
    SetJpegFileOpener(previous);
    ASSERT_EQ(person.Seen().size(), 1u);
    EXPECT_EQ(person.Seen()[0].text, "Impossible de cr\xC3\xA9"
                                     "er le fichier\n" +
                                         (m_temp / "cl\xC3\xA9.jpg") + "\nLe support est plein.");
}

} // namespace
} // namespace playtest::outputs
