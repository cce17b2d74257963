// The codec library's table: installed as the program starts when the library is linked in, and handed
// out by the codec module's entry point. Every target that links the library is linked with
// --undefined=galdric_linked_codecs (pixels/CMakeLists.txt), so the linker always takes this file.
#include "pixels/CodecTable.h"

#include "dicomlib/CLogFile.h"
#include "pixels/JDecode.h"
#include "pixels/JEncode.h"
#include "pixels/JpegExport.h"

namespace {

int Decode(DcmData* data) {
    JDecode decoder;
    return decoder.Decode(data);
}

bool CanDecode(const char* uid) {
    return JDecode().CanDecode(uid);
}

int Encode(DcmData* data) {
    JEncode encoder;
    return encoder.Encode(data);
}

void OpenLog(const char* path) {
    if (!gLogFile.IsOpen())
        gLogFile.Open(path, 0, 0);
}

const CodecTable kCodecs = {kCodecTableVersion, Decode,         CanDecode,           Encode,
                            WriteJpegFile,      JpegWriteError, ClearJpegWriteError, OpenLog};

[[maybe_unused]] const bool kInstalled = (SetLinkedCodecs(&kCodecs), true);

} // namespace

const CodecTable& CodecLibraryTable() {
    return kCodecs;
}

extern "C" void galdric_linked_codecs() {}
