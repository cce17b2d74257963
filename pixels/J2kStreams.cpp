/*
 * Lets OpenJPEG read from and write to memory through callbacks that share one position in a
 * caller's struct. The input side moves within a fixed length, and the output side grows its
 * vector to reach the position asked for. The two open functions attach the callbacks and the
 * struct's address to a new stream, and return a null pointer when the stream cannot be created.
 */
#include "pixels/J2kStreams.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dicomlib/CLogFile.h"

namespace {

OPJ_SIZE_T ReadInput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* in = static_cast<J2kMemoryInput*>(user);
    // OpenJPEG recognises the end by this value, not by a count of 0. The test also keeps the
    // subtraction below from wrapping.
    if (in->position >= in->length)
        return static_cast<OPJ_SIZE_T>(-1); // end of stream
    // A request may be met in part: 100 bytes asked for with 30 left gives 30.
    const uint64_t n = std::min<uint64_t>(count, in->length - in->position);
    std::memcpy(buffer, in->data + in->position, n);
    in->position += n;
    return static_cast<OPJ_SIZE_T>(n);
}

OPJ_OFF_T SkipInput(OPJ_OFF_T count, void* user) {
    auto* in = static_cast<J2kMemoryInput*>(user);
    if (count < 0) {
        // Adding 1 before negating avoids overflow on the smallest OPJ_OFF_T; -5 gives 4 + 1 = 5.
        // A move past the start is cut short: from position 3 it goes back 3 and returns -3.
        const uint64_t back = std::min<uint64_t>(static_cast<uint64_t>(-(count + 1)) + 1, in->position);
        in->position -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    if (in->position >= in->length && count > 0)
        return -1;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), in->length - in->position);
    in->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekInput(OPJ_OFF_T to, void* user) {
    auto* in = static_cast<J2kMemoryInput*>(user);
    // Seeking exactly to the end is allowed; the next read then reports the end of the stream.
    if (to < 0 || static_cast<uint64_t>(to) > in->length)
        return OPJ_FALSE;
    in->position = static_cast<uint64_t>(to);
    return OPJ_TRUE;
}

// Output positions beyond what was written are filled with zeros when the encoder skips or seeks there.
bool Reach(J2kMemoryOutput& out, uint64_t end) {
    // The callers are callbacks run by a C library, so a failed allocation is turned into false
    // here instead of being thrown through it.
    try {
        // The vector never shrinks, so the encoder can go back and rewrite earlier bytes without
        // losing later ones.
        if (out.bytes.size() < end)
            out.bytes.resize(end);
        return true;
    } catch (...) {
        return false;
    }
}

OPJ_SIZE_T WriteOutput(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* out = static_cast<J2kMemoryOutput*>(user);
    if (!Reach(*out, out->position + count))
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(out->bytes.data() + out->position, buffer, count);
    out->position += count;
    return count;
}

OPJ_OFF_T SkipOutput(OPJ_OFF_T count, void* user) {
    auto* out = static_cast<J2kMemoryOutput*>(user);
    // Unlike the input side, a move to before the start is refused, not cut short.
    if (count < 0 && static_cast<uint64_t>(-(count + 1)) + 1 > out->position)
        return -1;
    const uint64_t to = count < 0 ? out->position - (static_cast<uint64_t>(-(count + 1)) + 1)
                                  : out->position + static_cast<uint64_t>(count);
    if (!Reach(*out, to))
        return -1;
    out->position = to;
    return count;
}

OPJ_BOOL SeekOutput(OPJ_OFF_T to, void* user) {
    auto* out = static_cast<J2kMemoryOutput*>(user);
    if (to < 0 || !Reach(*out, static_cast<uint64_t>(to)))
        return OPJ_FALSE;
    out->position = static_cast<uint64_t>(to);
    return OPJ_TRUE;
}

void LogMessage(const char* prefix, const char* message) {
    // Trailing line ends are removed, since the library's messages usually carry their own.
    std::string line = std::string(prefix) + (message ? message : "");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    gLogFile.LOG_fn_Write(line.c_str());
}

void OnError(const char* message, void*) {
    LogMessage("jpeg2000 error: ", message);
}

void OnWarning(const char* message, void*) {
    LogMessage("jpeg2000 warning: ", message);
}

void OnInfo(const char*, void*) {}

} // namespace

OpjStreamPtr OpenJ2kInput(J2kMemoryInput& input) {
    OpjStreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        return stream;
    opj_stream_set_read_function(stream.get(), ReadInput);
    opj_stream_set_skip_function(stream.get(), SkipInput);
    opj_stream_set_seek_function(stream.get(), SeekInput);
    // The null argument is the function that would free the user data: destroying the stream
    // leaves the caller's struct alone.
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    // The library cannot ask a callback for the size, so it is told here how many bytes there are.
    opj_stream_set_user_data_length(stream.get(), input.length);
    return stream;
}

OpjStreamPtr OpenJ2kOutput(J2kMemoryOutput& output) {
    OpjStreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return stream;
    opj_stream_set_write_function(stream.get(), WriteOutput);
    opj_stream_set_skip_function(stream.get(), SkipOutput);
    opj_stream_set_seek_function(stream.get(), SeekOutput);
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    return stream;
}

void RouteJ2kMessages(opj_codec_t* codec) {
    opj_set_error_handler(codec, OnError, nullptr);
    opj_set_warning_handler(codec, OnWarning, nullptr);
    opj_set_info_handler(codec, OnInfo, nullptr);
}
