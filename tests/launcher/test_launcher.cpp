// The disc launcher over disc layouts built in temporary folders, with stand-in programs (small scripts that
// log their start and working folder): which programs are opened and run, each message box as a person sees
// and answers it, and the result 0. Then the program itself, as a process started from another folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "launcher/Launcher.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/shellapi.h"
#include "platform/ui/winuser.h"
#include "platform/win32/paths.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/msgbox_test_support.h"

extern char** environ;

namespace {

constexpr const char* kQuestion = "Fichiers syst\xC3\xA8me manquants \n\n Voulez-vous les installer ?";
constexpr UINT kQuestionType = MB_ICONWARNING | MB_YESNO;
constexpr const char* kRefusedAgain =
    "Le syst\xC3\xA8me d'exploitation a refus\xC3\xA9 l'acc\xC3\xA8s au fichier "
    "sp\xC3\xA9"
    "cifi\xC3\xA9. ";

enum class Kind {
    Program,       // runs and logs "NAME|working folder"
    NotExecutable, // the same without the right to run
    Garbage,       // executable, but no program of this system
    NoInterpreter, // a script whose interpreter is missing
    Installer,     // logs "installer" after a while, then makes the disc's programs executable
    BadInstaller,  // logs "installer" and changes nothing
};

struct DiscFile {
    const char* path; // below the disc's root
    Kind kind;
};

std::string ScriptOf(const std::string& name, Kind kind) {
    switch (kind) {
    case Kind::Program:
    case Kind::NotExecutable:
        return "#!/bin/sh\necho \"" + name + "|$(pwd)\" >> ../started.log\n";
    case Kind::Garbage:
        return "MZ\x90 not a program of this system\n";
    case Kind::NoInterpreter:
        return "#!/nonexistent/interpreter\n";
    case Kind::Installer:
        // It takes its time: a launcher that did not wait would start the program while it is still refused.
        return "#!/bin/sh\nhere=$(dirname \"$0\")\nsleep 0.3\nchmod +x \"$here\"/*.EXE\n"
               "echo installer >> \"$here/../started.log\"\n";
    case Kind::BadInstaller:
        return "#!/bin/sh\necho installer >> \"$(dirname \"$0\")/../started.log\"\n";
    }
    return {};
}

void MakeDisc(const std::string& root, const std::vector<DiscFile>& files) {
    std::filesystem::create_directories(root);
    for (const DiscFile& f : files) {
        const std::filesystem::path path = root + "/" + f.path;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << ScriptOf(path.filename().string(), f.kind);
        chmod(path.c_str(), f.kind == Kind::NotExecutable ? 0644 : 0755);
    }
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Waits up to 10 s for the condition (a bound, not a measure: a start takes milliseconds).
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// The programs opened in one pass (file name only), with the owner of each open and its result.
struct Opened {
    std::string file;
    std::string folder;
    HWND owner;
    INT_PTR result;
};
std::vector<Opened> gOpened;
std::map<std::string, INT_PTR> gFakeResults;

std::string NameOf(const std::string& winPath) {
    return winPath.substr(winPath.find_last_of('\\') + 1);
}

HINSTANCE RecordingOpen(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
    HINSTANCE result = ShellExecuteA(owner, verb, file, parameters, directory, show);
    gOpened.push_back({NameOf(file), directory, owner, reinterpret_cast<INT_PTR>(result)});
    return result;
}

// A program's result on its second opening, when it differs from the first.
std::map<std::string, INT_PTR> gFakeSecondResults;

HINSTANCE FakeOpen(HWND owner, LPCSTR, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
    bool before = false;
    for (const Opened& o : gOpened)
        before = before || o.file == NameOf(file);
    const auto second = gFakeSecondResults.find(NameOf(file));
    const INT_PTR result =
        before && second != gFakeSecondResults.end() ? second->second : gFakeResults.at(NameOf(file));
    gOpened.push_back({NameOf(file), directory, owner, result});
    return reinterpret_cast<HINSTANCE>(result);
}

struct ExpectedBox {
    const char* text;
    UINT type;
    // In the box's language: the question's are French.
    std::vector<std::string> buttons = {"OK"};
};
const ExpectedBox kQuestionBox = {kQuestion, kQuestionType, {"&Oui", "&Non"}};

class Launcher : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // What the program's entry does before LaunchViewer.
        LoadStringA(AfxGetInstanceHandle(), IDS_APP_TITLE, szTitle, MAX_LOADSTRING);
        LoadStringA(AfxGetInstanceHandle(), IDC_KITOLU, szWindowClass, MAX_LOADSTRING);
        RegisterLauncherClass(AfxGetInstanceHandle());
    }
    void SetUp() override { gOpened.clear(); }

    // One pass of the launcher on the disc, the boxes answered with the buttons given.
    int Launch(const std::string& discRoot, launcher::OpenProgram open, std::vector<std::string> answers) {
        m_answers = std::make_unique<uitest::MessageBoxAnswers>(std::move(answers));
        const int result = launcher::LaunchViewerOn(AfxGetInstanceHandle(), SW_SHOWNORMAL,
                                                    winpath::FromNative(discRoot), open);
        m_window = FindWindowA("KITOLU", "Kitolu");
        return result;
    }

    // The boxes: their texts, types and captions, all owned by the hidden window.
    void ExpectBoxes(const std::vector<ExpectedBox>& expected) {
        const std::vector<uitest::MessageBoxSeen>& seen = m_answers->Seen();
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].text, expected[i].text);
            EXPECT_EQ(seen[i].type, expected[i].type);
            EXPECT_EQ(seen[i].caption, "Kitolu");
            EXPECT_EQ(seen[i].buttons, expected[i].buttons);
            EXPECT_TRUE(seen[i].answered);
            EXPECT_EQ(seen[i].owner, m_window);
        }
        EXPECT_TRUE(m_window);
        EXPECT_FALSE(IsWindowVisible(m_window));
    }

    void TearDown() override {
        m_answers.reset();
        // The window of each pass stays, as in the program, until the process ends; the next pass must find
        // its own.
        if (m_window)
            DestroyWindow(m_window);
        m_window = nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    std::unique_ptr<uitest::MessageBoxAnswers> m_answers;
    HWND m_window = nullptr;
};

// The hidden window's class carries the program's icons and menu; destroyed, the window ends the loop.
TEST_F(Launcher, HiddenWindowEndsTheLoopWhenDestroyed) {
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), "KITOLU", &info));
    EXPECT_EQ(info.lpfnWndProc, &LauncherWndProc);
    EXPECT_TRUE(info.hIcon);
    EXPECT_EQ(info.lpszMenuName, MAKEINTRESOURCEA(IDC_KITOLU));
    HWND hWnd = CreateWindowA(szWindowClass, szTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                              AfxGetInstanceHandle(), nullptr);
    ASSERT_TRUE(hWnd);
    EXPECT_TRUE(DestroyWindow(hWnd));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

// The decision sequence over disc layouts: the programs opened in "PELLIX" (by their full path, the folder
// as their working folder), those that really ran, and the boxes.
TEST_F(Launcher, DecisionSequenceOverDiscLayouts) {
    struct Row {
        const char* what;
        std::vector<DiscFile> files;
        std::vector<std::string> answers;
        std::vector<std::string> opened;
        std::vector<std::string> ran; // "NAME" for a program run in PELLIX, "installer"
        std::vector<ExpectedBox> boxes;
    };
    const Row rows[] = {
        {"the other viewer first",
         {{"PELLIX/DORNIK.EXE", Kind::Program}, {"PELLIX/VIEWER.EXE", Kind::Program}},
         {},
         {"DORNIK.EXE"},
         {"DORNIK.EXE"},
         {}},
        {"the viewer",
         {{"PELLIX/VIEWER.EXE", Kind::Program}},
         {},
         {"DORNIK.EXE", "VIEWER.EXE"},
         {"VIEWER.EXE"},
         {}},
        {"a copy in lower case",
         {{"pellix/viewer.exe", Kind::Program}},
         {},
         {"DORNIK.EXE", "VIEWER.EXE"},
         {"viewer.exe"},
         {}},
        {"neither",
         {{"PELLIX/Language.lang", Kind::NotExecutable}},
         {"OK"},
         {"DORNIK.EXE", "VIEWER.EXE"},
         {},
         {{"Pellix n'exsite pas", MB_OK}}},
        {"no program folder",
         {{"DICOMDIR", Kind::NotExecutable}},
         {"OK"},
         {"DORNIK.EXE"},
         {},
         {{"The specified path was not found. ", MB_OK}}},
        {"an invalid viewer",
         {{"PELLIX/VIEWER.EXE", Kind::Garbage}},
         {"OK"},
         {"DORNIK.EXE", "VIEWER.EXE"},
         {},
         {{"The .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image). ", MB_OK}}},
        {"a viewer whose interpreter is missing",
         {{"PELLIX/VIEWER.EXE", Kind::NoInterpreter}},
         {"OK"},
         {"DORNIK.EXE", "VIEWER.EXE"},
         {},
         {{"The specified dynamic-link library (DLL) was not found. ", MB_OK}}},
        {"a refused viewer, No",
         {{"PELLIX/VIEWER.EXE", Kind::NotExecutable}, {"PELLIX/vcredist_x86.exe", Kind::Installer}},
         {"&Non"},
         {"DORNIK.EXE", "VIEWER.EXE"},
         {},
         {kQuestionBox}},
        {"a refused viewer, Yes",
         {{"PELLIX/VIEWER.EXE", Kind::NotExecutable}, {"PELLIX/vcredist_x86.exe", Kind::Installer}},
         {"&Oui"},
         {"DORNIK.EXE", "VIEWER.EXE", "VIEWER.EXE"},
         {"installer", "VIEWER.EXE"},
         {kQuestionBox}},
        {"a viewer refused again after the installer",
         {{"PELLIX/VIEWER.EXE", Kind::NotExecutable}, {"PELLIX/vcredist_x86.exe", Kind::BadInstaller}},
         {"&Oui", "OK"},
         {"DORNIK.EXE", "VIEWER.EXE", "VIEWER.EXE"},
         {"installer"},
         {kQuestionBox, {kRefusedAgain, MB_OK}}},
        {"a refused viewer without installer",
         {{"PELLIX/VIEWER.EXE", Kind::NotExecutable}},
         {"&Oui", "OK"},
         {"DORNIK.EXE", "VIEWER.EXE", "VIEWER.EXE"},
         {},
         {kQuestionBox, {kRefusedAgain, MB_OK}}},
        {"a refused other viewer, Yes",
         {{"PELLIX/DORNIK.EXE", Kind::NotExecutable},
          {"PELLIX/VIEWER.EXE", Kind::Program},
          {"PELLIX/vcredist_x86.exe", Kind::Installer}},
         {"&Oui"},
         {"DORNIK.EXE", "DORNIK.EXE"},
         {"installer", "DORNIK.EXE"},
         {kQuestionBox}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string root = dir / "disc";
        MakeDisc(root, row.files);
        gOpened.clear();
        EXPECT_EQ(Launch(root, &RecordingOpen, row.answers), 0);
        ExpectBoxes(row.boxes);
        std::vector<std::string> opened;
        for (const Opened& o : gOpened) {
            opened.push_back(o.file);
            EXPECT_EQ(o.folder, winpath::FromNative(root) + "\\PELLIX");
            EXPECT_EQ(o.owner, m_window);
        }
        EXPECT_EQ(opened, row.opened);
        // The started programs run on their own: wait for as many lines as expected.
        const std::string log = root + "/started.log";
        EXPECT_TRUE(Eventually([&] { return Lines(log).size() >= row.ran.size(); }));
        std::vector<std::string> ran;
        for (const std::string& line : Lines(log)) {
            const std::size_t bar = line.find('|');
            if (bar == std::string::npos) {
                ran.push_back(line);
                continue;
            }
            ran.push_back(line.substr(0, bar));
            const std::string folder = line.substr(bar + 1);
            EXPECT_TRUE(std::filesystem::equivalent(folder, root + "/PELLIX") ||
                        std::filesystem::equivalent(folder, root + "/pellix"))
                << folder;
        }
        EXPECT_EQ(ran, row.ran);
        TearDown();
    }
}

// Every start result as the shell gives it: the message of the codes that have one, silence for the others,
// and no second program after a first failure that is not "file not found".
TEST_F(Launcher, EachStartResultHasItsMessageOrNone) {
    struct Row {
        INT_PTR other;  // DORNIK.EXE's result
        INT_PTR viewer; // VIEWER.EXE's, when it is opened
        std::vector<std::string> opened;
        const char* message; // nullptr: none
    };
    const Row rows[] = {
        {42, 0, {"DORNIK.EXE"}, nullptr},
        {0, 0, {"DORNIK.EXE"}, "The operating system is out of memory or resources."},
        {1, 0, {"DORNIK.EXE"}, nullptr},
        {3, 0, {"DORNIK.EXE"}, "The specified path was not found. "},
        {4, 0, {"DORNIK.EXE"}, nullptr},
        {8, 0, {"DORNIK.EXE"}, "There was not enough memory to complete the operation. "},
        {11,
         0,
         {"DORNIK.EXE"},
         "The .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image). "},
        {12, 0, {"DORNIK.EXE"}, nullptr},
        {25, 0, {"DORNIK.EXE"}, nullptr},
        {26, 0, {"DORNIK.EXE"}, "A sharing violation occurred. "},
        {27, 0, {"DORNIK.EXE"}, "The file name association is incomplete or invalid. "},
        {28, 0, {"DORNIK.EXE"}, "The DDE transaction could not be completed because the request timed out. "},
        {29, 0, {"DORNIK.EXE"}, "The DDE transaction failed. "},
        {30,
         0,
         {"DORNIK.EXE"},
         "The Dynamic Data Exchange (DDE) transaction could not be completed because "
         "other DDE transactions were being processed. "},
        {31,
         0,
         {"DORNIK.EXE"},
         "There is no application associated with the given file name extension. This "
         "error will also be returned if you attempt to print a file that is not "
         "printable. "},
        {32, 0, {"DORNIK.EXE"}, "The specified dynamic-link library (DLL) was not found. "},
        {2, 33, {"DORNIK.EXE", "VIEWER.EXE"}, nullptr},
        {2, 2, {"DORNIK.EXE", "VIEWER.EXE"}, "Pellix n'exsite pas"},
        {2, 3, {"DORNIK.EXE", "VIEWER.EXE"}, "The specified path was not found. "},
        {2, 8, {"DORNIK.EXE", "VIEWER.EXE"}, "There was not enough memory to complete the operation. "},
        {2, 9, {"DORNIK.EXE", "VIEWER.EXE"}, nullptr},
        {2, 26, {"DORNIK.EXE", "VIEWER.EXE"}, "A sharing violation occurred. "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.other) + " then " + std::to_string(row.viewer));
        gOpened.clear();
        gFakeResults = {{"DORNIK.EXE", row.other}, {"VIEWER.EXE", row.viewer}};
        EXPECT_EQ(Launch("/nonexistent-disc", &FakeOpen, {"OK"}), 0);
        if (row.message)
            ExpectBoxes({{row.message, MB_OK}});
        else
            ExpectBoxes({});
        std::vector<std::string> opened;
        for (const Opened& o : gOpened)
            opened.push_back(o.file);
        EXPECT_EQ(opened, row.opened);
        TearDown();
    }
}

// After a Yes to the French question, the cause of a failed second start is said in French too.
TEST_F(Launcher, TheCauseAfterAYesSpeaksTheQuestionsLanguage) {
    struct Row {
        INT_PTR again; // VIEWER.EXE's second result
        const char* message;
    };
    const Row rows[] = {
        {5, kRefusedAgain},
        {3, "Le chemin d'acc\xC3\xA8s sp\xC3\xA9"
            "cifi\xC3\xA9 est introuvable. "},
        {32, "La biblioth\xC3\xA8que de liens dynamiques (DLL) sp\xC3\xA9"
             "cifi\xC3\xA9"
             "e est introuvable. "},
        {42, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.again);
        gOpened.clear();
        gFakeResults = {{"DORNIK.EXE", 2}, {"VIEWER.EXE", 5}};
        gFakeSecondResults = {{"VIEWER.EXE", row.again}};
        EXPECT_EQ(Launch("/nonexistent-disc", &FakeOpen, {"&Oui", "OK"}), 0);
        if (row.message)
            ExpectBoxes({kQuestionBox, {row.message, MB_OK}});
        else
            ExpectBoxes({kQuestionBox});
        TearDown();
    }
    gFakeSecondResults.clear();
}

// The program as a disc's autorun starts it, as a process of its own.
class StartProgram : public ::testing::Test {
protected:
    void SetUp() override { m_dir.RelocatePlatformFolders(); }

    // Copies Start to the disc's root (a copy: the launcher finds the disc from its own file) and runs it
    // from `folder` until it ends: its exit status, its standard error in `errors`.
    int Run(const std::string& root, const std::string& folder, std::string& errors) {
        std::filesystem::copy_file(START_PROGRAM, root + "/Start",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string errorFile = m_dir / "errors.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string program = root + "/Start";
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // What the launcher said (Qt may add lines of its own).
        errors.clear();
        for (const std::string& line : Lines(errorFile))
            if (line.rfind("Kitolu: ", 0) == 0)
                errors += line + "\n";
        m_startPid = pid;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir m_dir;
    pid_t m_startPid = 0;
};

// On a disc whose folder's name holds spaces, quotes and shell characters, started from another folder
// that has a program folder of its own: the disc's viewer runs, in its folder, and keeps running, on its
// own, after Start has ended with 0.
TEST_F(StartProgram, StartsTheDiscsViewerAndEndsLeavingItRunning) {
    const std::string odd = "Patient's \"disc\"; $(touch pwned) & `touch pwned` | * ? <1> #x";
    const std::string root = m_dir / odd;
    MakeDisc(root, {});
    std::filesystem::create_directories(root + "/PELLIX");
    std::ofstream(root + "/PELLIX/VIEWER.EXE")
        << "#!/bin/sh\n{ pwd; echo $$; cut -d' ' -f6 /proc/$$/stat; } > ../viewer.part\n"
           "mv ../viewer.part ../viewer.txt\n"
           "for i in $(seq 1 1000); do [ -e ../release ] && break; sleep 0.01; done\n"
           "echo > ../ended\n";
    chmod((root + "/PELLIX/VIEWER.EXE").c_str(), 0755);
    // A program folder where Start is started from, whose programs must not run.
    MakeDisc(m_dir / "elsewhere",
             {{"PELLIX/DORNIK.EXE", Kind::Program}, {"PELLIX/VIEWER.EXE", Kind::Program}});
    std::string errors;
    EXPECT_EQ(Run(root, m_dir / "elsewhere/PELLIX", errors), 0);
    EXPECT_EQ(errors, "");
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(root + "/viewer.txt"); }));
    const std::vector<std::string> viewer = Lines(root + "/viewer.txt");
    ASSERT_EQ(viewer.size(), 3u);
    EXPECT_TRUE(std::filesystem::equivalent(viewer[0], root + "/PELLIX"));
    const pid_t pid = std::stoi(viewer[1]);
    EXPECT_EQ(::kill(pid, 0), 0) << "the viewer ended with Start";
    EXPECT_EQ(viewer[2], viewer[1]) << "the viewer is in a session of its own";
    EXPECT_FALSE(std::filesystem::exists(m_dir / "elsewhere/started.log"));
    EXPECT_FALSE(std::filesystem::exists(root + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "elsewhere/PELLIX/pwned"));
    // It ends once released (and in 10 s anyway), before its folder goes.
    std::ofstream(root + "/release");
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(root + "/ended"); }));
}

// Each failure is said (without a display, on the standard error) and Start still ends with 0.
TEST_F(StartProgram, EndsWithZeroAfterEachFailure) {
    struct Row {
        const char* what;
        std::vector<DiscFile> files;
        const char* said;
    };
    const Row rows[] = {
        {"neither program", {{"PELLIX/Language.lang", Kind::NotExecutable}}, "Kitolu: Pellix n'exsite pas\n"},
        {"no program folder", {}, "Kitolu: The specified path was not found. \n"},
        {"an invalid viewer",
         {{"PELLIX/VIEWER.EXE", Kind::Garbage}},
         "Kitolu: The .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image). \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string root = m_dir / row.what;
        MakeDisc(root, row.files);
        std::string errors;
        EXPECT_EQ(Run(root, root, errors), 0);
        EXPECT_EQ(errors, row.said);
    }
}

} // namespace
