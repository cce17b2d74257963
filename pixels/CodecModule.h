#pragma once
// The codecs (the toolkit's JPEG codecs, OpenJPEG, libjpeg) are reached through one table. Programs load it
// from the module GaldricCodecs.so beside them on the first image that needs a codec, so that their start
// never pays for loading and relocating the codec libraries; a program that links the codec library itself
// (tests, benchmarks) uses that copy and never loads the module.
#include <string>

#include "platform/mfc/afxmt.h"
#include "platform/win32/wintypes.h"

class DcmData;

namespace jcodec {
struct CodecCaller;
}

struct CodecTable {
    int version;
    // A caller of its own for each program or module that uses the codecs, on its own codec lock
    // (jcodec::CodecCaller); null when out of memory. Closed when the module that opened it is unloaded or
    // the process ends, since its lock goes with that module.
    jcodec::CodecCaller* (*openCaller)(CCriticalSection* lock);
    void (*closeCaller)(jcodec::CodecCaller* caller);
    // JDecode().Decode, JDecode().CanDecode and JEncode().Encode for the caller (null: the linked one): each
    // call registers the codecs it needs under the caller's codec lock.
    int (*decode)(jcodec::CodecCaller* caller, DcmData* data);
    bool (*canDecode)(jcodec::CodecCaller* caller, const char* uid);
    int (*encode)(jcodec::CodecCaller* caller, DcmData* data);
    // WriteJpegFile, and the calling thread's last write error of the module's writer.
    int (*writeJpegFile)(const BYTE* pixels, const char* path, int width, int height, int colourType,
                         int quality, int bits, int components);
    int (*jpegWriteError)();
    void (*clearJpegWriteError)();
    // Opens the module's log on the given file, so its lines go where the loading program's go.
    void (*openLog)(const char* path);
};

inline constexpr int kCodecTableVersion = 3;
inline constexpr char kCodecModuleName[] = "GaldricCodecs.so";

// The codecs as this program or module reaches them: the table, and its caller (null for the linked codecs).
struct Codecs {
    const CodecTable* table;
    jcodec::CodecCaller* caller;

    int Decode(DcmData* data) const { return table->decode(caller, data); }
    bool CanDecode(const char* uid) const { return table->canDecode(caller, uid); }
    int Encode(DcmData* data) const { return table->encode(caller, data); }
};

// Installed by the codec library as the program starts when it is linked in.
void SetLinkedCodecs(const CodecTable* table);

// The linked codecs, else the module's, loaded once (on any thread) by absolute path from the folder of the
// program or module that holds this code, never searched for, with a caller of this program or module on
// its sl_jpeg_compression. Null when the module is missing or broken: `why`, when given, then says which
// file and why, for the log line of the image that needed it.
const Codecs* GetCodecs(std::string* why = nullptr);

// The table of the codec module at `path` (absolute), loaded and kept; null when the file is missing, not a
// module, or not a codec module of this version, `why` then naming the file and the reason.
const CodecTable* LoadCodecModule(const std::string& path, std::string& why);
