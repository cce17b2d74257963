#pragma once
// A temporary folder for one test, removed with everything in it at the end; optionally the current folder
// for the test's duration, and the Windows, registry and temporary folders of the platform relocated into it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "galdric-test-XXXXXX").string();
        m_path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        if (!m_oldCwd.empty())
            std::filesystem::current_path(m_oldCwd);
        std::error_code ec;
        // Read-only entries made by tests must not block the removal.
        for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    void MakeCurrent() {
        m_oldCwd = std::filesystem::current_path().string();
        std::filesystem::current_path(m_path);
    }
    // Points the platform's per-user folders into this one.
    void RelocatePlatformFolders() {
        std::filesystem::create_directories(m_path + "/windows");
        std::filesystem::create_directories(m_path + "/registry");
        setenv("PLATFORM_WINDOWS_DIR", (m_path + "/windows").c_str(), 1);
        setenv("PLATFORM_REGISTRY_DIR", (m_path + "/registry").c_str(), 1);
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path p = m_path + "/" + name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path + "/" + name); }

private:
    std::string m_path;
    std::string m_oldCwd;
};

// TMPDIR pointed at a folder for a scope, its former value (or its absence) restored at the end.
class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const std::string& folder) {
        const char* before = std::getenv("TMPDIR");
        m_had = before != nullptr;
        m_before = before ? before : "";
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTemporaryFolder() {
        if (m_had)
            setenv("TMPDIR", m_before.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
    ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

private:
    bool m_had = false;
    std::string m_before;
};
