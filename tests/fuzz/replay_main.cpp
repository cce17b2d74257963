// The fuzz targets without the fuzzing engine: replays the files and folders named on the command line (a
// folder's files in name order) through the target once each, so a compiler without libFuzzer still builds
// the targets and the sanitizer run checks them over their seed corpus. Options starting with '-' are the
// engine's and are ignored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Optional in a target, as libFuzzer has it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A weak symbol's address is null when the target does not define it; GCC warns as if it could not be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Waddress"
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
#pragma GCC diagnostic pop
    std::size_t replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (argv[i][0] == '-')
            continue;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const auto& file : files)
            ok = Replay(file) && ok;
        replayed += files.size();
    }
    std::printf("replayed %zu inputs\n", replayed);
    // An empty corpus proves nothing: a seed folder the build failed to fill must not pass.
    return ok && replayed > 0 ? 0 : 1;
}
