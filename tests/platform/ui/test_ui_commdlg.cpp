// The common dialogs through their presenters: what each asks the person, and what the program gets back.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/CColorDialog.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CFontDialog.h"
#include "platform/ui/ui_language.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/platform/ui/ui_fixture.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/TempDir.h"

namespace uitest {
namespace {

// What the fake person saw and will answer, one answer per showing.
struct Person {
    // One entry for each showing, so its size before adding is also the number of the turn.
    std::vector<platform::FileDialogRequest> asked;
    std::vector<std::vector<std::string>> answers; // native paths; empty: Cancel
    std::vector<std::string> boxes;
    // Used up separately from the file answers, one for each box.
    std::vector<int> boxAnswers;
};
// The presenters are plain functions with no room for context, so they reach the fixture's Person
// through this pointer. It is valid only between SetUp and TearDown.
Person* g_person = nullptr;

// Returning false means Cancel. A showing beyond the prepared answers is cancelled as well, so a
// dialog that keeps asking ends and the count in asked gives it away.
bool AnswerFile(const platform::FileDialogRequest& request, platform::FileDialogAnswer& answer) {
    const std::size_t turn = g_person->asked.size();
    g_person->asked.push_back(request);
    if (turn >= g_person->answers.size())
        return false;
    answer.paths = g_person->answers[turn];
    return !answer.paths.empty();
}

// The text is recorded even when no answer is left; the box is then answered with IDCANCEL.
int AnswerBox(HWND, LPCSTR text, LPCSTR, UINT) {
    const std::size_t turn = g_person->boxes.size();
    g_person->boxes.emplace_back(text);
    return turn < g_person->boxAnswers.size() ? g_person->boxAnswers[turn] : IDCANCEL;
}

class UiCommonDialogs : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Set before the presenters are installed, as they use it without checking. TearDown goes
        // the other way round: the presenters are put back first, then the pointer is cleared.
        g_person = &m_person;
        m_file = platform::SetFileDialogPresenter(AnswerFile);
        m_box = platform::SetMessageBoxPresenter(AnswerBox);
    }
    void TearDown() override {
        platform::SetFileDialogPresenter(m_file);
        platform::SetMessageBoxPresenter(m_box);
        g_person = nullptr;
        UiTest::TearDown();
    }
    Person m_person;
    // Holds the files of one test; the / operator gives the native path of a name inside it.
    TempDir m_dir;
    platform::FileDialogPresenter m_file = nullptr;
    platform::MessageBoxPresenter m_box = nullptr;
};

TEST_F(UiCommonDialogs, SaveDialogAsTheJpegExportRunsIt) {
    // The name is given without an extension on purpose, so that "jpg" has to be added by the
    // dialog.
    m_person.answers = {{m_dir / "export"}};
    // FALSE asks for the save dialog. The filter is written as pairs of description and pattern
    // split by '|' and ended by "||", so this text makes one pair.
    CFileDialog dlg(FALSE, "jpg", "DOE^JOHN", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "JPEG (*.jpg)|*.jpg||", nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(m_person.asked.size(), 1u);
    const platform::FileDialogRequest& asked = m_person.asked[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.fileName, "DOE^JOHN");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].first, "JPEG (*.jpg)");
    EXPECT_EQ(asked.filters[0].second, "*.jpg");
    // The default extension goes on a name typed without one; the path comes back in Windows form.
    EXPECT_EQ(std::string(dlg.GetPathName()), winpath::FromNative(m_dir / "export.jpg"));
    EXPECT_EQ(std::string(dlg.GetFileName()), "export.jpg");
    EXPECT_EQ(std::string(dlg.GetFileExt()), "jpg");
    EXPECT_EQ(std::string(dlg.GetFileTitle()), "export");
    // OFN_OVERWRITEPROMPT is set, but export.jpg does not exist, so there is nothing to ask.
    EXPECT_TRUE(m_person.boxes.empty());
}

TEST_F(UiCommonDialogs, ReplacingAFileIsAskedFirst) {
    m_dir.Write("old.jpg", "x");
    // The box answers and file answers are used in turn; shown is how often the file dialog must
    // have appeared.
    struct Case {
        const char* what;
        std::vector<int> boxAnswers;
        std::vector<std::vector<std::string>> answers;
        INT_PTR result;
        const char* chosen;
        std::size_t shown;
    };
    // In the first case "old" becomes old.jpg before the check for an existing file, otherwise no
    // question would be asked. After No, the dialog is shown a second time, so those cases need
    // two file answers.
    const Case cases[] = {
        {"Yes replaces", {IDYES}, {{m_dir / "old"}}, IDOK, "old.jpg", 1},
        {"No asks again", {IDNO}, {{m_dir / "old.jpg"}, {m_dir / "new.jpg"}}, IDOK, "new.jpg", 2},
        {"No, then Cancel", {IDNO}, {{m_dir / "old.jpg"}, {}}, IDCANCEL, "", 2},
    };
    for (const Case& c : cases) {
        // Assigned in place, so g_person still points at the right object.
        m_person = Person{};
        m_person.boxAnswers = c.boxAnswers;
        m_person.answers = c.answers;
        CFileDialog dlg(FALSE, "jpg", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "JPEG (*.jpg)|*.jpg||");
        EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
        EXPECT_EQ(m_person.asked.size(), c.shown) << c.what;
        // One box in each case: new.jpg does not exist and Cancel names no file, so the second
        // showing raises no question.
        ASSERT_EQ(m_person.boxes.size(), 1u) << c.what;
        EXPECT_NE(m_person.boxes[0].find("old.jpg already exists."), std::string::npos) << m_person.boxes[0];
        // After Cancel the extended error must be 0, which is how a caller tells a cancelled
        // dialog from a failed one.
        if (c.result == IDOK)
            EXPECT_EQ(std::string(dlg.GetFileName()), c.chosen) << c.what;
        else
            EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
}

// A name that is no file (a FIFO, a socket, a device, a folder, a link to one) is refused, found without
// opening it: writing there would wait for a reader that never comes, go to the device, or replace what
// stands there. The person is told, with the path as the dialog showed it, and asked again in the same
// folder.
TEST_F(UiCommonDialogs, SavingOntoSomethingThatIsNoFileIsAskedAgain) {
    std::vector<outputtest::NoFile> noFiles = outputtest::MakeNoFiles(m_dir.path(), "pipe", ".avi");
    // Checked before the entries are used by position: the first one is taken below as the FIFO.
    ASSERT_EQ(noFiles.size(), 4u);
    ASSERT_EQ(::symlink(noFiles[0].path.c_str(), (m_dir / "link.avi").c_str()), 0);
    // The link is tested like the others, to show that the check looks at what a link leads to.
    noFiles.push_back({"link to a FIFO", m_dir / "link.avi"});
    outputtest::FifoGuard guard(noFiles[0].path);
    for (const outputtest::NoFile& taken : noFiles) {
        SCOPED_TRACE(taken.what);
        m_person.asked.clear();
        m_person.boxes.clear();
        // The first answer is the taken name and the second is a free one, so each case ends with
        // OK after two showings. No box answer is prepared: whatever the box returns, the person
        // is asked again.
        m_person.answers = {{taken.path}, {m_dir / "film.avi"}};
        CFileDialog dlg(FALSE, "avi", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "AVI (*.avi)|*.avi||");
        ASSERT_EQ(dlg.DoModal(), IDOK);
        ASSERT_EQ(m_person.asked.size(), 2u);
        // The folder in the request has no slash at its end, while m_dir / "" does.
        EXPECT_EQ(m_person.asked[1].initialFolder + "/", m_dir / "");
        EXPECT_EQ(m_person.asked[1].fileName, std::filesystem::path(taken.path).filename().string());
        // A single box: the question about replacing a file is not asked on top of the refusal.
        ASSERT_EQ(m_person.boxes.size(), 1u);
        EXPECT_EQ(m_person.boxes[0],
                  taken.path + "\nThis is not a file: nothing can be saved there.\nChoose another name.");
        EXPECT_EQ(std::string(dlg.GetFileName()), "film.avi");
    }
    // Checked once after all the cases, as two of them lead to the same FIFO, directly and through
    // the link.
    EXPECT_FALSE(guard.Written());
}

TEST_F(UiCommonDialogs, OpenRefusesAMissingFileAndGivesSeveralFilesAsAList) {
    m_dir.Write("a.dcm", "a");
    m_dir.Write("b.dcm", "b");
    m_person.answers = {{m_dir / "none.dcm"}, {m_dir / "a.dcm", m_dir / "b.dcm"}};
    m_person.boxAnswers = {IDOK};
    // Zeroed, so the dialog starts without a suggested name; it must also have room for the folder
    // and all the chosen names.
    char buffer[1024] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    // The structure takes its pairs separated by NULs and ended by an empty string. The last
    // written NUL and the one the compiler adds to the literal make that end.
    ofn.lpstrFilter = "DICOM\0*.dcm;*.DCM\0All\0*.*\0";
    // Counted from 1 here but from 0 in the request, so 2 arrives as 1.
    ofn.nFilterIndex = 2;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    ASSERT_EQ(m_person.asked.size(), 2u);
    EXPECT_EQ(m_person.asked[0].filterIndex, 1);
    EXPECT_TRUE(m_person.asked[0].multiSelect);
    ASSERT_EQ(m_person.asked[0].filters.size(), 2u);
    EXPECT_EQ(m_person.asked[0].filters[0].second, "*.dcm;*.DCM");
    // The box belongs to the first showing, whose file is missing. Once it is answered the dialog
    // is shown again and takes the second answer.
    ASSERT_EQ(m_person.boxes.size(), 1u);
    EXPECT_NE(m_person.boxes[0].find("File not found."), std::string::npos);
    // The folder, then each name, each ended by a NUL, then one more.
    const std::string folder = winpath::FromNative(m_dir.path());
    // Reading the buffer as a C string stops at the first NUL and so gives the folder alone.
    EXPECT_EQ(std::string(buffer), folder);
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    EXPECT_STREQ(buffer + ofn.nFileOffset, "a.dcm");
    // "a.dcm" takes 5 characters and a NUL, so the next name starts 6 further on and the closing
    // NUL stands at 12.
    EXPECT_STREQ(buffer + ofn.nFileOffset + 6, "b.dcm");
    EXPECT_EQ(buffer[ofn.nFileOffset + 12], '\0');
}

TEST_F(UiCommonDialogs, RecordsThatCannotHoldTheAnswerAreRefused) {
    // There is an answer for the second call too, so its failure cannot be mistaken for Cancel.
    m_person.answers = {{m_dir / "a-rather-long-name.jpg"}, {m_dir / "a-rather-long-name.jpg"}};
    char small[8] = "x";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // When the buffer is too small, its first two bytes receive the size that is needed, counting
    // the NUL. They are copied out because a char array need not be aligned for a WORD.
    std::memcpy(&needed, small, sizeof needed);
    EXPECT_EQ(needed, winpath::FromNative(m_dir / "a-rather-long-name.jpg").size() + 1);

    // Less than any valid size of the structure. It is refused before the person is asked.
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_EQ(m_person.asked.size(), 1u); // the bad record never reached the person
}

// The measurement settings' font change: the chooser gets the font in screen units and the colour.
LOGFONTA g_fontSeen;
COLORREF g_colourSeen;
// Keeps what the dialog handed over, then changes the font and colour in place, which is how the
// choice is returned.
bool AnswerFont(HWND, DWORD flags, LOGFONTA& font, COLORREF& colour) {
    EXPECT_TRUE(flags & CF_EFFECTS);
    g_fontSeen = font;
    g_colourSeen = colour;
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    std::strcpy(font.lfFaceName, "Arial Narrow");
    colour = RGB(0, 255, 0);
    return true;
}

TEST_F(UiCommonDialogs, FontDialogTakesTheFontAndColourAndGivesTheChoice) {
    const auto previous = platform::SetFontDialogPresenter(AnswerFont);
    LOGFONTA lf{};
    // 28 points at 96 pixels per inch are 28 * 96 / 72 = 37.3, rounded to 37. The minus sign asks
    // for the height of the characters rather than of the whole cell.
    lf.lfHeight = -MulDiv(28, 96, 72);
    std::strcpy(lf.lfFaceName, "Arial");
    CFontDialog dlg(&lf, CF_EFFECTS | CF_SCREENFONTS);
    // The constructor was given no colour, so it is set in the structure before DoModal reads it.
    dlg.m_cf.rgbColors = RGB(255, 255, 255);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_fontSeen.lfHeight, -37);
    EXPECT_STREQ(g_fontSeen.lfFaceName, "Arial");
    EXPECT_EQ(g_colourSeen, RGB(255, 255, 255));
    LOGFONTA chosen{};
    dlg.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen.lfHeight, -16);
    EXPECT_EQ(std::string(dlg.GetFaceName()), "Arial Narrow");
    EXPECT_TRUE(dlg.IsBold());
    // GetSize counts in tenths of a point.
    EXPECT_EQ(dlg.GetSize(), 120); // 16 pixels at 96 per inch: 12 points
    EXPECT_EQ(dlg.GetColor(), RGB(0, 255, 0));
    // The fixture looks after the file and message box presenters only, so a test that swaps
    // another one restores it itself.
    platform::SetFontDialogPresenter(previous);
}

bool AnswerColour(HWND, COLORREF& colour, COLORREF* custom) {
    EXPECT_EQ(colour, RGB(1, 2, 3));
    EXPECT_NE(custom, nullptr);
    colour = RGB(9, 8, 7);
    return true;
}

TEST_F(UiCommonDialogs, ColourDialogStartsFromTheGivenColour) {
    const auto previous = platform::SetColorDialogPresenter(AnswerColour);
    CColorDialog dlg(RGB(1, 2, 3));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), RGB(9, 8, 7));
    platform::SetColorDialogPresenter(previous);
    // With no one to answer (off-screen), Cancel.
    CColorDialog unanswered(RGB(1, 2, 3));
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

// Empty means that the person presses Cancel.
std::string g_folderAnswer;
std::string g_titleSeen;
bool AnswerFolder(HWND, const std::string& title, std::string& folder) {
    g_titleSeen = title;
    if (g_folderAnswer.empty())
        return false;
    folder = g_folderAnswer;
    return true;
}

TEST_F(UiCommonDialogs, FolderBrowserGivesAnItemListOfTheFolder) {
    const auto previous = platform::SetFolderDialogPresenter(AnswerFolder);
    // Only the path is prepared; the test makes no such folder on disk.
    g_folderAnswer = m_dir / "Export";
    char display[MAX_PATH] = {};
    BROWSEINFOA bi{};
    bi.lpszTitle = "Veuillez choisir un r\xE9pertoire";
    bi.pszDisplayName = display;
    bi.ulFlags = BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS;
    // The desktop's dialog has no window of ours to hand a callback: it is never called.
    bi.lpfn = [](HWND, UINT, LPARAM, LPARAM) -> int {
        ADD_FAILURE() << "browse callback called";
        return 0;
    };
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, nullptr);
    EXPECT_EQ(g_titleSeen, bi.lpszTitle);
    // The display name is the last part of the path alone; the full path has to be asked for
    // through the item list.
    EXPECT_STREQ(display, "Export");
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
    EXPECT_EQ(std::string(path), winpath::FromNative(m_dir / "Export"));
    // The list belongs to the caller, so every successful browse here is paired with an ILFree.
    ILFree(pidl);

    // A list that is not the browser's, and a folder whose path does not fit MAX_PATH.
    const BYTE forged[] = {6, 0, 'a', 'b', 'c', 'd', 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(forged), path));
    // 300 characters are more than the 260 of MAX_PATH. Browsing still succeeds; it is turning the
    // list into a path that fails, and the buffer is emptied so the earlier path does not linger
    // in it.
    g_folderAnswer = m_dir / std::string(300, 'x');
    pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListA(pidl, path));
    EXPECT_STREQ(path, "");
    ILFree(pidl);

    g_folderAnswer.clear();
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
    platform::SetFolderDialogPresenter(previous);
}

// The platform's own texts speak the program's language: a save dialog without a title of its own, its
// question before replacing a file, and the buttons of every message box.
TEST_F(UiCommonDialogs, ThePlatformsOwnTextsSpeakTheProgramsLanguage) {
    // The file has to exist, or the question whose wording is tested would not be asked.
    m_dir.Write("old.jpg", "x");
    struct Row {
        const char* language;
        const char* title;
        const char* replace; // Windows-1252
        // The button captions are UTF-8, unlike the text of the question: compare the two bytes of
        // the accented letter in the Spanish Yes with the single bytes in the French question.
        std::vector<std::string> yesNo, ok;
    };
    // German has no texts of its own and gets the English ones. The Spanish question is split
    // after \xBF because a hexadecimal escape would go on to swallow the D and e that follow.
    const Row rows[] = {
        {"fr",
         "Enregistrer sous",
         " existe d\xE9j\xE0.\nVoulez-vous le remplacer ?",
         {"&Oui", "&Non"},
         {"OK"}},
        {"en", "Save As", " already exists.\nDo you want to replace it?", {"&Yes", "&No"}, {"OK"}},
        {"es",
         "Guardar como",
         " ya existe.\n\xBF"
         "Desea reemplazarlo?",
         {"&S\xC3\xAD", "&No"},
         {"Aceptar"}},
        {"de", "Save As", " already exists.\nDo you want to replace it?", {"&Yes", "&No"}, {"OK"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        platform::SetUiLanguage(row.language);
        m_person = Person{};
        m_person.answers = {{m_dir / "old.jpg"}};
        m_person.boxAnswers = {IDYES};
        CFileDialog dlg(FALSE, "jpg", "x", OFN_OVERWRITEPROMPT, "JPEG (*.jpg)|*.jpg||", nullptr);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        ASSERT_EQ(m_person.asked.size(), 1u);
        EXPECT_EQ(m_person.asked[0].title, row.title);
        // The question starts with the native path of the file, followed directly by the text in
        // the program's language.
        EXPECT_EQ(m_person.boxes, (std::vector<std::string>{m_dir / "old.jpg" + row.replace}));
        EXPECT_EQ(platform::MessageBoxButtonCaptions(MB_YESNO | MB_ICONWARNING), row.yesNo);
        EXPECT_EQ(platform::MessageBoxButtonCaptions(MB_OK), row.ok);
        EXPECT_EQ(platform::MessageBoxButtonCaptions(MB_YESNOCANCEL).size(), 3u);
    }
    // The setting is not tied to a dialog or to this fixture, so it is put back to English for the
    // tests that follow.
    platform::SetUiLanguage("en");
}

} // namespace
} // namespace uitest
