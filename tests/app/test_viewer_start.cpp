// The viewer's start, run as its own process (viewer_probe) on a disc laid out in a temporary folder: what
// each start that cannot go on says, the status it ends with, and that the settings file stays whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/paths.h"
#include "platform/win32/sync.h"
#include "tests/support/BuildPath.h"
#include "viewer/app/CViewerApp.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/shell/CSettings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The text a box shows for a key of a language file of the sources, with its first "\n" as a line break.
std::string BoxText(const char* languageFile, const char* key) {
    CLangFile table;
    const std::string bytes = ReadAll(fs::path(GALDRIC_SOURCE_DIR) / "resources" / languageFile);
    table.LoadFromMemory(bytes.data(), bytes.size());
    std::string text = static_cast<const char*>(table.GetText(key));
    if (const std::size_t at = text.find("\\n"); at != std::string::npos)
        text.replace(at, 2, "\n");
    return Cp1252ToUtf8(text);
}

struct ProbeRun {
    int status = -1;
    std::string errors; // the standard error: the boxes shown, as "caption: text"
    std::string output; // the standard output: what the probe reports
};

class ViewerStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::absolute(fs::path("viewer_start") / info->name());
        fs::remove_all(m_root);
        m_disc = m_root / "disc";
        m_program = m_disc / "PELLIX";
        m_windows = m_root / "windows";
        m_runtime = m_root / "run";
        fs::create_directories(m_program);
        fs::create_directories(m_windows);
        fs::create_directories(m_runtime);
        fs::permissions(m_runtime, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(m_root / "registry");
        fs::copy_file(SAMPLE_DICOMDIR, m_disc / "DICOMDIR");
        fs::copy_file(DICOM_DIC, m_program / "dicom.dic");
        fs::copy_file(PRESETS_FILE, m_program / "Fenetrage.ini");
        for (const char* name : {"FrLang.lang", "EngLang.lang", "EspLang.lang"})
            fs::copy_file(fs::path(GALDRIC_SOURCE_DIR) / "resources" / name, m_program / name);
        WriteAll(m_program / "Language.lang", "FR");
        // Settings as the viewer itself writes them, so that a rewrite of an unchanged store is the same.
        const std::string settingsPath = winpath::FromNative((m_windows / "KXSettings.ini").string());
        {
            CSettings seed(settingsPath.c_str());
            seed.AddValue("Mode Cin\xE9 Settings", "Vitesse du defilement des Images", "40");
            seed.AddValue("Mode Cin\xE9 Settings", "Position x", "-1");
            seed.AddValue("MultiMode Settings", "OuiNon", "1");
        }
        m_settings = ReadAll(m_windows / "KXSettings.ini");
        ASSERT_FALSE(m_settings.empty());
        // This process's named objects live where the probe's will.
        setenv("PLATFORM_RUNTIME_DIR", m_runtime.c_str(), 1);
    }

    void TearDown() override { unsetenv("PLATFORM_RUNTIME_DIR"); }

    ProbeRun Start(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> env = {
            {"PLATFORM_WINDOWS_DIR", m_windows.string()},
            {"PLATFORM_RUNTIME_DIR", m_runtime.string()},
            {"XDG_RUNTIME_DIR", m_runtime.string()},
            {"PLATFORM_REGISTRY_DIR", (m_root / "registry").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"PLATFORM_MANIFEST", VIEWER_MANIFEST},
            {"GALDRIC_PROBE_PROGRAM", m_program.string()},
            {"GALDRIC_PROBE_SNAPSHOT", (m_root / "window.png").string()},
        };
        for (const auto& [name, value] : extra)
            env[name] = value;
        std::vector<std::string> entries;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!env.count(name) && name != "KXCD")
                entries.push_back(entry);
        }
        for (const auto& [name, value] : env)
            entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string exe = VIEWER_PROBE;
        std::vector<std::string> argStrings{exe};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argStrings)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        const std::string errors = (m_root / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string output = (m_root / "stdout.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ProbeRun run;
        pid_t child = 0;
        const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return run;
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.errors = ReadAll(errors);
        run.output = ReadAll(output);
        return run;
    }

    fs::path m_root, m_disc, m_program, m_windows, m_runtime;
    std::string m_settings;
};

// Each row removes or changes one thing the start needs.
struct FailureCase {
    const char* name;
    const char* languageLine; // the first line of Language.lang
    const char* remove;       // a file of the disc, relative to its root
    const char* depth;        // the screen's bits per pixel, or null for the real one
    bool holdInstance;        // another viewer holds the single-instance lock
    int status;
    const char* languageFile; // whose texts the box shows
    const char* key;
};

const FailureCase kFailures[] = {
    {"no dictionary", "FR", "PELLIX/dicom.dic", nullptr, false, kStartNoDictionary, "FrLang.lang",
     "MsgGaldric_DicNotFound"},
    {"no dictionary, ENG with a line end", "ENG\r\n", "PELLIX/dicom.dic", nullptr, false, kStartNoDictionary,
     "EngLang.lang", "MsgGaldric_DicNotFound"},
    {"no DICOMDIR", "ESP", "DICOMDIR", nullptr, false, kStartNoDicomDir, "EspLang.lang",
     "MsgCadmorWritThread_CDnoDICOM"},
    {"no presets", "FR", "PELLIX/Fenetrage.ini", nullptr, false, kStartNoPresets, "FrLang.lang",
     "MsgGaldric_PresetsNotFound"},
    {"second instance", "FR", nullptr, nullptr, true, kStartSecondInstance, "FrLang.lang",
     "MsgGaldric_InstanceExist"},
    {"8-bit screen", "ENG", nullptr, "8", false, kStartColourDepth, "EngLang.lang",
     "MsgGaldric_CantVisualizImages"},
    {"48-bit screen", "FR", nullptr, "48", false, kStartColourDepth, "FrLang.lang",
     "MsgGaldric_CantVisualizImages"},
};

TEST_F(ViewerStartTest, StartsThatCannotGoOnSayWhyAndEndNonZero) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteAll(m_program / "Language.lang", c.languageLine);
        if (c.remove)
            fs::remove(m_disc / c.remove);
        std::map<std::string, std::string> env;
        if (c.depth)
            env["GALDRIC_PROBE_DEPTH"] = c.depth;
        HANDLE held = nullptr;
        if (c.holdInstance) {
            held = CreateMutexA(nullptr, FALSE, CViewerApp::kInstanceMutex);
            ASSERT_NE(held, nullptr);
        }
        const ProbeRun run = Start({}, env);
        if (held)
            CloseHandle(held);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.errors.find(": " + BoxText(c.languageFile, c.key) + "\n"), std::string::npos)
            << run.errors;
        const std::string settings = ReadAll(m_windows / "KXSettings.ini");
        if (c.depth) {
            // The main window existed and wrote its defaults back: every stored entry is still there.
            for (std::size_t at = 0, end; at < m_settings.size(); at = end + 1) {
                end = m_settings.find('\0', at);
                if (end == std::string::npos)
                    end = m_settings.size();
                EXPECT_NE(settings.find(m_settings.substr(at, end - at)), std::string::npos)
                    << m_settings.substr(at, end - at);
            }
        } else {
            EXPECT_EQ(settings, m_settings);
        }
        EXPECT_FALSE(fs::exists(m_root / "window.png"));
    }
}

// A presets file that is there but gives no preset is said as such, not as a missing one, in the
// interface's language; the start ends as without presets.
TEST_F(ViewerStartTest, APresetsFileWithoutAPresetIsToldFromAMissingOne) {
    std::string noPreset, countOnly;
    CIniFileReader::AppendSection(noPreset, "CountVal");
    CIniFileReader::AppendValue(noPreset, "CountVal", "0");
    CIniFileReader::AppendSection(countOnly, "CountVal");
    CIniFileReader::AppendValue(countOnly, "CountVal", "3"); // and no preset after it
    enum class Presets { kMissing, kBytes, kFolder };
    const struct {
        const char* name;
        const char* languageLine;
        const char* languageFile;
        Presets presets;
        std::string bytes;
        const char* key;   // the box's
        const char* other; // the key whose text must not show
    } rows[] = {
        {"missing", "ENG", "EngLang.lang", Presets::kMissing, "", "MsgGaldric_PresetsNotFound",
         "MsgGaldric_PresetsDamaged"},
        {"empty", "FR", "FrLang.lang", Presets::kBytes, "", "MsgGaldric_PresetsDamaged",
         "MsgGaldric_PresetsNotFound"},
        {"no preset", "ENG", "EngLang.lang", Presets::kBytes, noPreset, "MsgGaldric_PresetsDamaged",
         "MsgGaldric_PresetsNotFound"},
        {"a count and no preset", "ESP", "EspLang.lang", Presets::kBytes, countOnly,
         "MsgGaldric_PresetsDamaged", "MsgGaldric_PresetsNotFound"},
        {"a folder", "FR", "FrLang.lang", Presets::kFolder, "", "MsgGaldric_PresetsDamaged",
         "MsgGaldric_PresetsNotFound"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        WriteAll(m_program / "Language.lang", r.languageLine);
        fs::remove(m_program / "Fenetrage.ini");
        if (r.presets == Presets::kBytes)
            WriteAll(m_program / "Fenetrage.ini", r.bytes);
        else if (r.presets == Presets::kFolder)
            fs::create_directory(m_program / "Fenetrage.ini");
        const ProbeRun run = Start({});
        EXPECT_EQ(run.status, kStartNoPresets);
        EXPECT_NE(run.errors.find(": " + BoxText(r.languageFile, r.key) + "\n"), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.errors.find(BoxText(r.languageFile, r.other)), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(m_root / "window.png"));
    }
}

// A display control that cannot be made (its module or the manifest naming it damaged or missing) is said
// in the interface's language with the file at fault: in a box at the start, and, once a series is opened
// with a double click, over the grid where its images would be. The viewer itself goes on.
TEST_F(ViewerStartTest, AControlThatCannotBeMadeIsSaidWithTheFileAtFault) {
    const std::string manifest = ReadAll(VIEWER_MANIFEST);
    ASSERT_NE(manifest.find("Morvane_R.ocx"), std::string::npos);
    std::string damaged; // every line made a comment, as a damaged copy left it
    for (std::size_t at = 0, end; at < manifest.size(); at = end + 1) {
        end = manifest.find('\n', at);
        if (end == std::string::npos)
            end = manifest.size();
        damaged += ";C" + manifest.substr(at, end - at) + "\n";
    }
    const struct {
        const char* name;
        const char* languageLine;
        const char* languageFile;
        std::string manifest;
        const char* module; // the bytes of "Morvane_R.ocx" beside the manifest; null: none
        const char* file;   // as the viewer names it
    } rows[] = {
        {"damaged manifest", "FR", "FrLang.lang", damaged, nullptr, "PELLIX\\VIEWER.EXE.manifest"},
        {"missing module", "ENG", "EngLang.lang", manifest, nullptr, "PELLIX\\Morvane_R.ocx"},
        {"damaged module", "FR", "FrLang.lang", manifest, "not a module", "PELLIX\\Morvane_R.ocx"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        // A copy, not a link: the viewer refuses images whose files lie outside the disc.
        fs::copy(fs::path(SAMPLE_DICOMDIR).parent_path() / "DICOM", m_disc / "DICOM",
                 fs::copy_options::recursive);
        WriteAll(m_program / "Language.lang", r.languageLine);
        WriteAll(m_program / "VIEWER.EXE.manifest", r.manifest);
        if (r.module)
            WriteAll(m_program / "Morvane_R.ocx", r.module);
        const ProbeRun run = Start({}, {{"GALDRIC_PROBE_OPEN_SERIES", "1"},
                                        {"PLATFORM_MANIFEST", (m_program / "VIEWER.EXE.manifest").string()}});
        EXPECT_EQ(run.status, kStartOk) << run.errors;
        std::string said = BoxText(r.languageFile, "MsgGaldricImageView_nocontrol");
        said = said.substr(0, said.find('\n')) + "\n" + r.file;
        EXPECT_NE(run.errors.find("viewer_probe: " + said + "\n"), std::string::npos) << run.errors;
        // "grid <white pixels> <pixels>|<notice>" (Windows-1252): the notice's letters on the screen.
        const std::string output = Cp1252ToUtf8(run.output);
        const std::size_t at = output.find("grid ");
        ASSERT_NE(at, std::string::npos) << output;
        std::istringstream report(output.substr(at + 5));
        std::size_t white = 0, pixels = 0;
        report >> white >> pixels;
        EXPECT_GT(white, 100u) << output;
        EXPECT_EQ(output.find(said, at), output.find('|', at) + 1) << output;
        // The screen as the person saw it, kept beside the test's folder.
        std::string png = "no_control_" + std::string(r.name) + ".png";
        std::replace(png.begin(), png.end(), ' ', '_');
        std::error_code ec;
        fs::copy_file(m_root / "window.png", m_root.parent_path() / png, fs::copy_options::overwrite_existing,
                      ec);
        EXPECT_FALSE(ec) << ec.message();
    }
}

TEST_F(ViewerStartTest, MissingDirectoryIsReportedInABoxWithItsCaption) {
    fs::remove(m_disc / "DICOMDIR");
    const ProbeRun run = Start({});
    EXPECT_NE(run.errors.find(BoxText("FrLang.lang", "MsgGaldricMainFram_ViewerKX") + ": " +
                              BoxText("FrLang.lang", "MsgCadmorWritThread_CDnoDICOM") + "\n"),
              std::string::npos)
        << run.errors;
}

TEST_F(ViewerStartTest, MissingDictionaryIsLogged) {
    fs::remove(m_program / "dicom.dic");
    Start({});
    EXPECT_NE(ReadAll(m_windows / "Galdric.log").find("we can not load the dictionary"), std::string::npos);
}

// The disc the viewer opens: its program folder's parent, or the one folder named on the command line,
// other parameters (flags, files, folders that do not exist) being ignored.
TEST_F(ViewerStartTest, OpensTheDiscAboveItOrTheFolderGiven) {
    const ProbeRun own = Start({"-Embedding", "-tmp", (m_program / "dicom.dic").string(), "/no/such/folder"});
    EXPECT_EQ(own.status, kStartOk) << own.errors;
    EXPECT_TRUE(fs::exists(m_root / "window.png"));
    EXPECT_EQ(own.errors.find("viewer_probe: "), std::string::npos) << own.errors; // no box

    // The program's own disc loses its directory; another folder has one.
    const fs::path other = m_root / "other disc";
    fs::create_directories(other);
    fs::rename(m_disc / "DICOMDIR", other / "DICOMDIR");
    fs::remove(m_root / "window.png");
    const ProbeRun given = Start({"/no/such/folder", other.string()});
    EXPECT_EQ(given.status, kStartOk) << given.errors;
    EXPECT_TRUE(fs::exists(m_root / "window.png"));
    EXPECT_EQ(Start({}).status, kStartNoDicomDir);
}

// A series opened by a double-click: closing the viewer layout goes back to the lists, a second close ends
// the program (a single close used to leave it running with no window to close).
TEST_F(ViewerStartTest, ASeriesOpenedThenTwoClosesEndTheProgram) {
    // A copy, not a link: the viewer refuses images whose files lie outside the disc.
    fs::copy(fs::path(SAMPLE_DICOMDIR).parent_path() / "DICOM", m_disc / "DICOM",
             fs::copy_options::recursive);
    const ProbeRun run = Start({}, {{"GALDRIC_PROBE_OPEN_SERIES", "1"}});
    EXPECT_EQ(run.status, kStartOk) << run.errors;
    EXPECT_TRUE(fs::exists(m_root / "window.png"));
}

// Started on another disc folder, the viewer opens the images of that folder's directory there: the first
// viewport of a series opened from the lists holds its image and shows it (the program's own disc has none).
TEST_F(ViewerStartTest, ASeriesOfTheFolderGivenShowsItsImages) {
    const fs::path other = m_root / "other disc";
    fs::create_directories(other);
    fs::rename(m_disc / "DICOMDIR", other / "DICOMDIR");
    fs::copy(fs::path(SAMPLE_DICOMDIR).parent_path() / "DICOM", other / "DICOM", fs::copy_options::recursive);
    const ProbeRun run = Start({other.string()}, {{"GALDRIC_PROBE_OPEN_SERIES", "1"}});
    EXPECT_EQ(run.status, kStartOk) << run.errors;
    EXPECT_EQ(run.errors.find("viewer_probe: "), std::string::npos) << run.errors; // no box

    // "viewport <dataset 0|1> <mid-grey pixels> <pixels> <path>|<notice>"
    const std::size_t at = run.output.find("viewport ");
    ASSERT_NE(at, std::string::npos) << run.output;
    std::istringstream report(run.output.substr(at + 9));
    int dataset = -1;
    std::size_t grey = 0, pixels = 0;
    std::string shown;
    report >> dataset >> grey >> pixels;
    std::getline(report >> std::ws, shown);
    EXPECT_EQ(dataset, 1) << run.output;
    EXPECT_GT(pixels, 0u) << run.output;
    EXPECT_GE(grey * 10, pixels) << run.output; // the phantom's greys fill much of the viewport
    EXPECT_EQ(shown.rfind(winpath::FromNative(other.string()) + "\\DICOM\\P", 0), 0u) << run.output;
    EXPECT_EQ(shown.substr(shown.find('|')), "|") << run.output; // no notice
}

} // namespace
