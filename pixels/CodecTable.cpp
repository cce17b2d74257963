// The codec library's table: installed as the program starts when the library is linked in, and handed
// out by the codec module's entry point. Every target that links the library is linked with
// --undefined=galdric_linked_codecs (pixels/CMakeLists.txt), so the linker always takes this file.
#include "pixels/CodecTable.h"

#include <new>

#include "dicomlib/CLogFile.h"
#include "pixels/CodecCaller.h"
#include "pixels/JDecode.h"
#include "pixels/JEncode.h"
#include "pixels/JpegExport.h"

namespace {

using jcodec::CallerScope;
using jcodec::CodecCaller;

CodecCaller* OpenCaller(CCriticalSection* lock) {
    return lock ? new (std::nothrow) CodecCaller(*lock) : nullptr;
}

void CloseCaller(CodecCaller* caller) {
    delete caller;
}

int Decode(CodecCaller* caller, DcmData* data) {
    CallerScope scope(caller);
    JDecode decoder;
    return decoder.Decode(data);
}

bool CanDecode(CodecCaller* caller, const char* uid) {
    CallerScope scope(caller);
    return JDecode().CanDecode(uid);
}

int Encode(CodecCaller* caller, DcmData* data) {
    CallerScope scope(caller);
    JEncode encoder;
    return encoder.Encode(data);
}

void OpenLog(const char* path) {
    if (!gLogFile.IsOpen())
        gLogFile.Open(path, 0, 0);
}

const CodecTable kCodecs = {kCodecTableVersion,  OpenCaller, CloseCaller,   Decode,
                            CanDecode,           Encode,     WriteJpegFile, JpegWriteError,
                            ClearJpegWriteError, OpenLog};

[[maybe_unused]] const bool kInstalled = (SetLinkedCodecs(&kCodecs), true);

} // namespace

const CodecTable& CodecLibraryTable() {
    return kCodecs;
}

extern "C" void galdric_linked_codecs() {}
