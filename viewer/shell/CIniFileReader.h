#pragma once
// Reader and writer of the viewer's own INI dialect: each piece written is "\r\n" then the piece then a NUL,
// values end with '$'. Also loads and saves the window presets ("Fenetrage.ini") and reads the stored
// annotation layers ("Annot.ini", found on the disc, so bounded field by field).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dicomlib/FileRewrite.h"
#include "dicomlib/cFMM.h"

struct WindowPreset {
    std::string name; // empty: a record the file did not reach
    int width = 0;
    int centre = 0;
};

// One stored annotation: the seven '@'-separated fields of an "Annot.ini" value, each cut to its buffer.
struct StoredAnnotation {
    static constexpr std::size_t kTextChars = 511;
    static constexpr std::size_t kFieldChars = 199;
    std::string type, points, text, height, colour, width, frame;
    // Its place among the records of its section in the file, from 1, refused ones counted, so a log line
    // names the line a person finds; 0 when it was not read from a file.
    int record = 0;
};

// The annotations stored for one image, keyed by the image's state key.
struct StoredAnnotationLayer {
    // A section name is logged whole up to the longest image key a control holds: the instance UID that
    // tells two images of a series apart comes last.
    static constexpr std::size_t kLoggedKeyChars = 1024;
    std::string key;
    std::vector<StoredAnnotation> annotations;
};

// Makes the rewrite that saves a whole file; tests give one whose steps fail.
using RewriteFactory = std::function<std::unique_ptr<FileRewrite>()>;

class CIniFileReader {
public:
    CIniFileReader() = default;
    virtual ~CIniFileReader();
    CIniFileReader(const CIniFileReader&) = delete;
    CIniFileReader& operator=(const CIniFileReader&) = delete;

    int Open(const char* path, int create, int readOnly);
    int Close();
    int CloseAndDelete();
    int WriteSection(const char* name);
    // The next section's name, or nothing at the end of the file.
    std::optional<std::string> NextSection();
    // The next key of the current section (its value kept for GetValue), or nothing where the section ends.
    std::optional<std::string> NextKey();
    std::optional<std::string> GetValue() const;
    int WriteSectionValues(const char* section, const std::vector<std::string>& keys,
                           const std::vector<std::string>& values);

    // Null, count 0, when the file is missing or is not a preset file. The count is capped by the file's
    // size, so a lying count never asks for more records than the file could describe.
    std::unique_ptr<WindowPreset[]> ReadPresets(int* count, const char* path, int create, int readOnly);
    // What a presets file can give a start: a named preset at least; none from a file that is there (empty,
    // damaged, no preset, or no regular file); or no file at all.
    enum class PresetsState { kUsable, kNoPreset, kMissing };
    static PresetsState CheckPresets(const char* path);
    // Replaces the file whole: a failed save leaves the former file as it was.
    int WritePresets(const WindowPreset* presets, int count, const char* path);
    // Empty, count 0, when the file is missing or has no section.
    std::vector<StoredAnnotationLayer> ReadAnnotations(int* count, const char* path);

    // Preset names go into key position: the characters the dialect gives a meaning to are written as '%'
    // and two hex digits, and read back.
    static std::string EscapeKey(std::string_view name);
    static std::string UnescapeKey(std::string_view key);
    // The bytes of the pieces of the dialect.
    static void AppendSection(std::string& out, std::string_view name);
    static void AppendValue(std::string& out, std::string_view key, std::string_view value);
    // Writes `bytes` as the whole new content of `path`, through a temporary file and a rename.
    static bool ReplaceWhole(const char* path, const std::string& bytes, const RewriteFactory& factory);

    void SetRewriteFactory(RewriteFactory factory) { m_rewriteFactory = std::move(factory); }

private:
    // One cleaned line; false at the end of the file.
    bool ReadCleanLine(std::string& line);
    bool WriteBytes(const std::string& bytes);

    std::string m_path;
    std::unique_ptr<cFMM> m_file;
    std::optional<std::string> m_value;
    RewriteFactory m_rewriteFactory;
};

// Empties an array that ReadAnnotations filled.
void FreeAnnotationArray(std::vector<StoredAnnotationLayer>& layers, int flag);
