// The export's folder chooser: the path rules on a temporary folder, the creation question, and the chooser
// driven by typing and clicking, in the three languages.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/treeview.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"
#include "tests/support/dialog_test_support.h"
#include "viewer/shell/CPathDialog.h"
#include "viewer/shell/UiLanguage.h"

namespace {

namespace fs = std::filesystem;

// Every box asked, and the answers given in turn (IDOK once they run out).
struct BoxLog {
    std::vector<std::string> texts;
    std::vector<UINT> types;
    std::vector<int> answers;
};
// RecordBox is a plain function and reaches the log of the running test through this pointer; it
// is set from SetUp to TearDown and null outside them.
BoxLog* g_boxes = nullptr;

// Answers in place of the system box: it records the text and type, then takes the next answer
// from the front, so a test that expects two boxes lists two answers in the order of asking.
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT type) {
    g_boxes->texts.push_back(text);
    g_boxes->types.push_back(type);
    if (g_boxes->answers.empty())
        return IDOK;
    const int answer = g_boxes->answers.front();
    g_boxes->answers.erase(g_boxes->answers.begin());
    return answer;
}

class FolderChooser : public ::testing::Test {
protected:
    // The log is in place before the presenter, so RecordBox does not meet a null pointer;
    // TearDown undoes the two in the opposite order.
    void SetUp() override {
        g_boxes = &m_boxes;
        m_previous = platform::SetMessageBoxPresenter(&RecordBox);
        m_root = winpath::FromNative(m_dir.path());
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previous);
        g_boxes = nullptr;
        // Tests change the language in a global, and the next one has to start in French again.
        gUiLanguage = 1;
    }
    // The tail starts with a backslash, or is empty for the folder itself.
    std::string Win(const std::string& tail) const { return m_root + tail; }

    TempDir m_dir;
    std::string m_root; // the temporary folder in Windows form
    BoxLog m_boxes;
    platform::MessageBoxPresenter m_previous = nullptr;
};

TEST_F(FolderChooser, CheckPathFollowsTheDrivePathRules) {
    // The stream is a temporary and closes at the end of the statement, so the file is on disk
    // before the first case.
    std::ofstream(m_dir / "file") << "x";
    struct Case {
        std::string path;
        BOOL create;
        int expected;
    };
    // The results are 0 for an accepted path, 1 for a malformed one and 2 for a well-formed one
    // that cannot be made. A missing folder is no fault when create is FALSE, so Export\2009 gives
    // 0.
    const Case cases[] = {
        {"C:\\", FALSE, 0},
        {"c:\\", TRUE, 0},
        {"", FALSE, 1},
        {"C:", FALSE, 1},
        {"1:\\a", FALSE, 1},
        {"C:/tmp", FALSE, 1},
        {"\\\\server\\share", FALSE, 1},
        {"relative\\folder", FALSE, 1},
        {Win("\\a\\"), FALSE, 1},            // a trailing separator
        {Win("\\a\\\\b"), FALSE, 1},         // an empty component
        {Win("\\a.\\b"), FALSE, 1},          // a component ending in a dot
        {Win("\\ a"), FALSE, 1},             // a leading space
        {Win("\\a?"), FALSE, 1},             // a reserved character
        {Win("\\a|b"), TRUE, 1},             // refused before anything is made
        {Win("\\Export\\2009"), FALSE, 0},   // valid, missing, left missing
        {Win("\\file\\inside"), TRUE, 2},    // a file stands where a folder must be
        {Win("\\Made\\2009"), TRUE, 0},      // created, both levels
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPathDialog::CheckPath(c.path.c_str(), c.create), c.expected) << c.path << " " << c.create;
    EXPECT_EQ(CPathDialog::CheckPath(nullptr, FALSE), 1);
    // Export was asked for with FALSE, and a|b was malformed although create was TRUE; neither may
    // leave a trace on disk. Made/2009 shows that the parent is created as well.
    EXPECT_FALSE(fs::exists(m_dir / "Export"));
    EXPECT_FALSE(fs::exists(m_dir / "a|b"));
    EXPECT_TRUE(fs::is_directory(m_dir / "Made/2009"));
}

TEST_F(FolderChooser, AMissingFolderIsCreatedOnlyWhenTheUserSaysYes) {
    const std::string missing = Win("\\Export\\2009");
    m_boxes.answers = {IDNO};
    // Each call uses a temporary chooser that is never shown; only its question goes through the
    // recorder.
    EXPECT_EQ(CPathDialog().MakeSurePathExists(missing.c_str()), CPathDialog::kPathDeclined);
    EXPECT_FALSE(fs::exists(m_dir / "Export"));

    m_boxes.answers = {IDYES};
    EXPECT_EQ(CPathDialog().MakeSurePathExists(missing.c_str()), CPathDialog::kPathOk);
    EXPECT_TRUE(fs::is_directory(m_dir / "Export/2009"));

    // Existing now: no question.
    EXPECT_EQ(CPathDialog().MakeSurePathExists(missing.c_str()), CPathDialog::kPathOk);
    // Three calls gave two questions, for the No and the Yes. This is an assertion because the
    // texts are indexed next.
    ASSERT_EQ(m_boxes.texts.size(), 2u);
    // The question names the folder in the form the user knows.
    EXPECT_EQ(m_boxes.texts[0],
              "The folder:\n\n" + m_dir.path() + "/Export/2009\n\ndoes not exist. Do you want the folder to be created?");
    EXPECT_EQ(m_boxes.types[0], MB_YESNO | MB_ICONQUESTION);
}

TEST_F(FolderChooser, RefusedPathsGiveTheirWarning) {
    std::ofstream(m_dir / "file") << "x";
    struct Case {
        std::string path;
        std::vector<int> answers;
        int expected;
        const char* warningEnd; // of the last box shown
    };
    // A malformed path gets its warning at once. For a path through a file the question comes
    // first, so it takes a Yes and then the OK that closes the warning.
    const Case cases[] = {
        {Win("\\bad?"), {}, 1, "is invalid. Please reenter."},
        {Win("\\file\\inside"), {IDYES, IDOK}, 2, "can not be created. Please double check."},
    };
    for (const Case& c : cases) {
        // Clears the boxes of the case before, so back() below is one of this case; g_boxes still
        // points at the same object.
        m_boxes = {};
        m_boxes.answers = c.answers;
        EXPECT_EQ(CPathDialog().MakeSurePathExists(c.path.c_str()), c.expected) << c.path;
        ASSERT_FALSE(m_boxes.texts.empty());
        EXPECT_TRUE(m_boxes.texts.back().ends_with(c.warningEnd)) << m_boxes.texts.back();
        EXPECT_EQ(m_boxes.types.back(), MB_OK | MB_ICONWARNING);
    }
}

// Sends each character with a matching key code: n goes as the key N, a digit as itself, and the
// slash as VK_OEM_2, its key on a US keyboard. The keys go to whatever has the focus, so the edit
// must have it.
void TypeText(const std::string& text) {
    for (char c : text) {
        const int vk = c == '/' ? VK_OEM_2 : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        uitest::KeyClick(GetFocus(), vk, c);
    }
}

void EraseAll(HWND hDlg) {
    const HWND edit = GetDlgItem(hDlg, CPathDialog::kEditId);
    // Read once before the loop, since the text shrinks with each stroke; a backspace on an edit
    // already empty does nothing.
    const int length = GetWindowTextLengthA(edit);
    for (int i = 0; i < length; ++i)
        uitest::KeyClick(edit, VK_BACK, '\b');
}

std::string EditText(HWND hDlg) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(hDlg, CPathDialog::kEditId, text, MAX_PATH);
    return text;
}

TEST_F(FolderChooser, TypingDrivesOkAndAMissingFolderIsOfferedForCreation) {
    fs::create_directories(m_dir / "Studies/Old");
    const std::string initial = Win("\\Studies");
    const std::vector<std::pair<int, const char*>> languages = {{1, "Annuler"}, {2, "Cancel"}, {3, "Cancelar"}};
    for (const auto& entry : languages) {
        // Plain variables: the lambdas below capture them, which clang 14 refuses for structured bindings.
        const int language = entry.first;
        const char* const cancel = entry.second;
        gUiLanguage = language;
        m_boxes = {};
        // The first press of OK is answered No and leaves the dialog open, the second is answered
        // Yes and ends it.
        m_boxes.answers = {IDNO, IDYES};
        // A new name for each language, since the folder made in the turn before exists and would
        // raise no question.
        const std::string folder = "new" + std::to_string(language);
        CPathDialog dlg("R\xE9pertoire d'export", "Veuillez choisir un r\xE9pertoire pour stocker les images export\xE9"
                        "es", initial.c_str());
        const INT_PTR result = uitest::RunModal([&] { return dlg.DoModal(); },
            {
                [&](HWND hDlg) {
                    // The tree opened on the initial folder, shown in native form.
                    EXPECT_EQ(EditText(hDlg), m_dir.path() + "/Studies");
                    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
                    EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, CPathDialog::kStatusId)));
                    char text[64] = {};
                    GetDlgItemTextA(hDlg, IDCANCEL, text, sizeof text);
                    EXPECT_STREQ(text, cancel);
                    uitest::GrabToPng(hDlg, "folder_chooser_lang" + std::to_string(language));
                    EXPECT_EQ(uitest::FocusedId(hDlg), CPathDialog::kEditId);
                    EraseAll(hDlg);
                },
                [&](HWND hDlg) {
                    // Checked one step later than the erasing, so the dialog has handled the
                    // edit's changes by then.
                    EXPECT_EQ(EditText(hDlg), "");
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
                    TypeText(m_dir.path() + "/" + folder);
                },
                [&](HWND hDlg) {
                    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
                    uitest::ClickDlgItem(hDlg, IDOK); // asked, answered No: stays open
                },
                [&](HWND hDlg) {
                    EXPECT_EQ(m_boxes.texts.size(), 1u);
                    EXPECT_FALSE(fs::exists(m_dir / folder));
                    EXPECT_EQ(uitest::FocusedId(hDlg), CPathDialog::kEditId);
                    uitest::ClickDlgItem(hDlg, IDOK); // Yes this time
                },
            });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(fs::is_directory(m_dir / folder));
        // The path was typed in native form, with slashes, and comes back in Windows form.
        EXPECT_EQ(std::string(dlg.GetPathName()), Win("\\" + folder));
    }
}

// The export gives no parent: the program's main window owns the chooser and takes no input while it is open.
TEST_F(FolderChooser, WithoutAParentTheMainWindowOwnsTheChooserAndWaitsForIt) {
    CWinApp app("Galdric");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400,
                              nullptr, nullptr));
    // With no parent passed, the chooser finds its owner through the application object.
    app.m_pMainWnd = &main;
    const std::string initial = Win("");
    CPathDialog dlg("R\xE9pertoire d'export", nullptr, initial.c_str(), nullptr);
    const INT_PTR result = uitest::RunModal([&] { return dlg.DoModal(); },
        {
            [&](HWND hDlg) {
                EXPECT_EQ(GetWindow(hDlg, GW_OWNER), main.m_hWnd);
                EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
                uitest::ClickDlgItem(hDlg, IDCANCEL);
            },
        });
    EXPECT_EQ(result, -1);
    // Closing the chooser must give the main window its input back.
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    // Cleared first, because main is destroyed before app, which would be left pointing at it.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    uitest::PumpPending();
}

std::string ItemText(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = {};
    TVITEMA tvi{};
    // The mask asks for the text alone; the buffer and its size tell the tree where to copy it and
    // how much fits.
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item;
    tvi.pszText = text;
    tvi.cchTextMax = MAX_PATH;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    return text;
}

TEST_F(FolderChooser, TheTreeListsTheFoldersOfTheSelectionAndCancelGivesNoPath) {
    fs::create_directories(m_dir / "Studies/Old");
    fs::create_directories(m_dir / "Studies/New");
    // A file among the folders, which the tree must leave out. Old was made before New, so the
    // expected order is not the order of creation.
    std::ofstream(m_dir / "Studies/file.dcm") << "x";
    const std::string initial = Win("\\Studies");
    CPathDialog dlg(nullptr, nullptr, initial.c_str());
    const INT_PTR result = uitest::RunModal([&] { return dlg.DoModal(); },
        {
            [&](HWND hDlg) {
                const HWND tree = GetDlgItem(hDlg, CPathDialog::kTreeId);
                const auto caret = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
                EXPECT_EQ(ItemText(tree, caret), "Studies");
                // Folders only, sorted.
                std::vector<std::string> children;
                // The first child, then sibling after sibling until the tree returns null.
                for (auto child = reinterpret_cast<HTREEITEM>(
                         SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(caret)));
                     child; child = reinterpret_cast<HTREEITEM>(
                                SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
                    children.push_back(ItemText(tree, child));
                EXPECT_EQ(children, (std::vector<std::string>{"New", "Old"}));
                uitest::ClickDlgItem(hDlg, IDCANCEL);
            },
        });
    // -1 is the result for Cancel, which also asks no question.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(m_boxes.texts.empty());
}

} // namespace
