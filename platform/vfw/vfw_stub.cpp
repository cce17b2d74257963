// The calls of vfw.h, forwarded to the video module loaded on the first of them. The module is taken from
// the folder of the file holding this code (the program, or the display control's module), by its absolute
// path, never searched for. Without it every call fails as the service it stands for fails: no compressor
// is listed and no file opens.
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/module_beside.h"
#include "platform/vfw/vfw_table.h"

namespace {

// Null when the module or its entry is missing, with the cause on stderr. The table it returns is
// a static object inside the module, so the pointer stays good only while the module is loaded;
// the module handle is dropped here on purpose and nothing calls dlclose.
const VideoServices* LoadServices() {
    // Never unloaded: FFmpeg's libraries keep process-wide state once started.
    std::string why;
    // The function passes its own address because that address lies in whichever file this code
    // was linked into, which is how the right folder is found.
    void* module =
        platform::LoadModuleBeside(reinterpret_cast<const void*>(&LoadServices), kVideoModuleName, why);
    if (!module) {
        std::fprintf(stderr, "video services: %s\n", why.c_str());
        return nullptr;
    }
    using Entry = const VideoServices* (*)();
    // dlsym gives an untyped address, so Entry has to repeat the signature of GaldricVideoServices
    // in vfw_table.h by hand; the compiler cannot notice a difference.
    const auto entry = reinterpret_cast<Entry>(dlsym(module, kVideoServicesSymbol));
    if (!entry) {
        std::fprintf(stderr, "video services: %s has no %s\n", kVideoModuleName, kVideoServicesSymbol);
        return nullptr;
    }
    return entry();
}

// The first call from any thread loads the module, and others arriving meanwhile wait in call_once
// for the result. A failure is kept as well: services stays null for the life of the process, so
// the load is not tried again and its message appears once.
const VideoServices* Services() {
    static std::once_flag once;
    static const VideoServices* services = nullptr;
    std::call_once(once, [] { services = LoadServices(); });
    return services;
}

// Member is a pointer to a data member of the table, itself a function pointer, so one template
// serves every signature. R comes from the failure value alone: BOOL{FALSE} makes the result BOOL.
// Each caller therefore spells the failure in the service's own return type. Arguments pass by
// value, and results reach the caller through the pointers among them.
template <auto Member, typename R, typename... A>
R Forward(R failure, A... args) {
    const VideoServices* services = Services();
    return services ? (services->*Member)(args...) : failure;
}

} // namespace

// FALSE at index 0 reads as an empty list, so a loop that counts up until FALSE ends at once.
BOOL ICInfo(DWORD fccType, DWORD index, ICINFO* info) {
    return Forward<&VideoServices::ICInfo>(BOOL{FALSE}, fccType, index, info);
}
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode) {
    return Forward<&VideoServices::ICOpen>(HIC{nullptr}, fccType, fccHandler, mode);
}
// 0 is the count of bytes copied; info is left as the caller had it.
LRESULT ICGetInfo(HIC hic, ICINFO* info, DWORD cb) {
    return Forward<&VideoServices::ICGetInfo>(LRESULT{0}, hic, info, cb);
}
// Without the module ICOpen gives only null, so no handle can be a good one and the bad-handle
// code is the fitting answer here and in the compression calls below.
LRESULT ICClose(HIC hic) {
    return Forward<&VideoServices::ICClose>(LRESULT{ICERR_BADHANDLE}, hic);
}
// Any value but ICERR_OK means there is no dialog, so a caller that asks first will not offer one.
LRESULT ICQueryConfigure(HIC hic) {
    return Forward<&VideoServices::ICQueryConfigure>(LRESULT{ICERR_ERROR}, hic);
}
LRESULT ICConfigure(HIC hic, HWND parent) {
    return Forward<&VideoServices::ICConfigure>(LRESULT{ICERR_ERROR}, hic, parent);
}
LRESULT ICQueryAbout(HIC hic) {
    return Forward<&VideoServices::ICQueryAbout>(LRESULT{ICERR_ERROR}, hic);
}
LRESULT ICAbout(HIC hic, HWND parent) {
    return Forward<&VideoServices::ICAbout>(LRESULT{ICERR_ERROR}, hic, parent);
}
// The same answer as for a compressor without a quality setting.
DWORD ICGetDefaultQuality(HIC hic) {
    return Forward<&VideoServices::ICGetDefaultQuality>(DWORD{0}, hic);
}
LRESULT ICCompressQuery(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out) {
    return Forward<&VideoServices::ICCompressQuery>(LRESULT{ICERR_BADHANDLE}, hic, in, out);
}
DWORD ICCompressGetFormatSize(HIC hic, const BITMAPINFO* in) {
    return Forward<&VideoServices::ICCompressGetFormatSize>(DWORD{0}, hic, in);
}
LRESULT ICCompressGetFormat(HIC hic, const BITMAPINFO* in, BITMAPINFO* out) {
    return Forward<&VideoServices::ICCompressGetFormat>(LRESULT{ICERR_BADHANDLE}, hic, in, out);
}
// 0 means the pair is refused; it is not a buffer size to allocate.
DWORD ICCompressGetSize(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out) {
    return Forward<&VideoServices::ICCompressGetSize>(DWORD{0}, hic, in, out);
}
LRESULT ICCompressFramesInfo(HIC hic, DWORD frameCount, DWORD rate, DWORD scale) {
    return Forward<&VideoServices::ICCompressFramesInfo>(LRESULT{ICERR_BADHANDLE}, hic, frameCount, rate, scale);
}
LRESULT ICCompressBegin(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out) {
    return Forward<&VideoServices::ICCompressBegin>(LRESULT{ICERR_BADHANDLE}, hic, in, out);
}
// The result is unsigned while the error codes are negative, so the failure needs a cast (braces
// would reject the narrowing): -8 becomes 0xFFFFFFF8. Callers should compare with ICERR_OK or cast
// back, since a test for less than 0 is never true on a DWORD.
DWORD ICCompress(HIC hic, DWORD flags, LPBITMAPINFOHEADER outHeader, LPVOID outData, LPBITMAPINFOHEADER inHeader,
                 LPVOID inData, LPDWORD chunkId, LPDWORD outFlags, LONG frameNumber, DWORD frameSize,
                 DWORD quality, LPBITMAPINFOHEADER previousHeader, LPVOID previous) {
    return Forward<&VideoServices::ICCompress>(static_cast<DWORD>(ICERR_BADHANDLE), hic, flags, outHeader, outData,
                                               inHeader, inData, chunkId, outFlags, frameNumber, frameSize,
                                               quality, previousHeader, previous);
}
LRESULT ICCompressEnd(HIC hic) {
    return Forward<&VideoServices::ICCompressEnd>(LRESULT{ICERR_BADHANDLE}, hic);
}

// 0 without the module: the writer then says that video services are missing.
DWORD VideoForWindowsVersion() {
    return Forward<&VideoServices::VideoForWindowsVersion>(DWORD{0});
}
// Forward needs a failure value to return and void has none, so this call and AVIFileExit test the
// table themselves. Without the module both do nothing.
void AVIFileInit() {
    if (const VideoServices* services = Services())
        services->AVIFileInit();
}
// Leaves the module loaded; if this is the first video call of the process, it loads it.
void AVIFileExit() {
    if (const VideoServices* services = Services())
        services->AVIFileExit();
}
// A code of its own, apart from AVIERR_FILEOPEN, lets the caller tell absent video services from a
// path that cannot be created. *file is not written in that case, so go by the result.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR path, UINT mode, void* handler) {
    return Forward<&VideoServices::AVIFileOpenA>(HRESULT{REGDB_E_CLASSNOTREG}, file, path, mode, handler);
}
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info) {
    return Forward<&VideoServices::AVIFileCreateStreamA>(HRESULT{AVIERR_BADHANDLE}, file, stream, info);
}
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size) {
    return Forward<&VideoServices::AVIStreamSetFormat>(HRESULT{AVIERR_BADHANDLE}, stream, position, format, size);
}
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten) {
    return Forward<&VideoServices::AVIStreamWrite>(HRESULT{AVIERR_BADHANDLE}, stream, start, samples, buffer, size,
                                                   flags, samplesWritten, bytesWritten);
}
ULONG AVIStreamRelease(PAVISTREAM stream) {
    return Forward<&VideoServices::AVIStreamRelease>(ULONG{0}, stream);
}
// An error, not a quiet success: AVIERR_OK would tell the caller that a complete file reached the
// medium.
HRESULT AVIFileFinish(PAVIFILE file) {
    return Forward<&VideoServices::AVIFileFinish>(HRESULT{AVIERR_BADHANDLE}, file);
}
ULONG AVIFileRelease(PAVIFILE file) {
    return Forward<&VideoServices::AVIFileRelease>(ULONG{0}, file);
}
