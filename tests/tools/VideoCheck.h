#pragma once
// Reading an exported video back with Debian's ffprobe and ffmpeg: the stream's description and one decoded
// frame, for the video export's tests.
#include <cstdio>
#include <string>
#include <vector>

namespace videocheck {

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The standard output of a shell command, bytes as they come.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// "codec_name=...\nwidth=...\nheight=...\nr_frame_rate=...\nnb_read_frames=..." of the first video stream,
// every frame decoded to count them.
inline std::string Describe(const std::string& file) {
    return Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                  "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 " +
                  Quote(file) + " 2>&1");
}

// The flags of every packet of the first video stream, one line each ("K_" for a key frame).
inline std::string PacketFlags(const std::string& file) {
    return Output("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
                  Quote(file) + " 2>&1");
}

// Frame k decoded by ffmpeg as R, G, B bytes, top row first.
inline std::vector<unsigned char> Frame(const std::string& file, int k) {
    const std::string bytes =
        Output("ffmpeg -v error -i " + Quote(file) + " -vf 'select=eq(n\\," + std::to_string(k) +
               ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace videocheck
