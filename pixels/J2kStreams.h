#pragma once
// OpenJPEG handles owned with deleters, so every exit path frees them; memory streams that read a code
// stream held by the caller or collect an encoder's output in a buffer that grows as needed; and the
// library's messages routed to the module's log.
#include <openjpeg.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/wintypes.h"

// The library's codec and stream handles are opaque pointers (opj_codec_t*, opj_stream_t*).
struct OpjCodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct OpjStreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct OpjImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using OpjCodecPtr = std::unique_ptr<opj_codec_t, OpjCodecDeleter>;
using OpjStreamPtr = std::unique_ptr<opj_stream_t, OpjStreamDeleter>;
using OpjImagePtr = std::unique_ptr<opj_image_t, OpjImageDeleter>;

// A code stream read in place; it must outlive the stream made over it.
struct J2kMemoryInput {
    const BYTE* data = nullptr;
    uint64_t length = 0;
    uint64_t position = 0;
};

// What an encoder writes, at the position it seeks to; it must outlive the stream made over it.
struct J2kMemoryOutput {
    std::vector<BYTE> bytes;
    uint64_t position = 0;
};

OpjStreamPtr OpenJ2kInput(J2kMemoryInput& input);
OpjStreamPtr OpenJ2kOutput(J2kMemoryOutput& output);

// Errors and warnings of the codec go to the log; information is dropped.
void RouteJ2kMessages(opj_codec_t* codec);
