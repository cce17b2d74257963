#pragma once
// The Video for Windows services the video export calls: the installed video compressors (ICM) and the AVI
// file writer (AVIFile). The machine's compressors are uncompressed frames and the FFmpeg encoders that fit
// an AVI file (Motion-JPEG, and MPEG-4 Part 2 when the library has it); files are written by libavformat.
// Only this part of the layer links FFmpeg, and no FFmpeg header reaches its callers. Texts are narrow
// (Windows-1252), as everywhere in the layer. Handles are checked on every call: a stale or foreign one is
// refused.
#include <cstdint>

#include "platform/com/comtypes.h"
#include "platform/gdi/bitmaps.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/wintypes.h"

typedef DWORD FOURCC;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) |
           (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}

#define ICTYPE_VIDEO mmioFOURCC('v', 'i', 'd', 'c')
#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')

// ---- installed compressors

struct HIC__;
typedef HIC__* HIC;

typedef struct {
    DWORD dwSize; // sizeof(ICINFO)
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags; // VIDCF_
    DWORD dwVersion;
    DWORD dwVersionICM;
    char szName[16];
    char szDescription[128];
    char szDriver[128];
} ICINFO;

#define VIDCF_QUALITY 0x0001
#define VIDCF_CRUNCH 0x0002
#define VIDCF_TEMPORAL 0x0004
#define VIDCF_COMPRESSFRAMES 0x0008
#define VIDCF_DRAW 0x0010
#define VIDCF_FASTTEMPORALC 0x0020

#define ICMODE_COMPRESS 1
#define ICCOMPRESS_KEYFRAME 0x00000001L
#define ICQUALITY_LOW 0
#define ICQUALITY_HIGH 10000
#define ICQUALITY_DEFAULT (-1)

#define ICERR_OK 0L
#define ICERR_UNSUPPORTED (-1L)
#define ICERR_BADFORMAT (-2L)
#define ICERR_MEMORY (-3L)
#define ICERR_INTERNAL (-4L)
#define ICERR_BADFLAGS (-5L)
#define ICERR_BADPARAM (-6L)
#define ICERR_BADSIZE (-7L)
#define ICERR_BADHANDLE (-8L)
#define ICERR_ERROR (-100L)

// The compressor at `index` of the type (ICTYPE_VIDEO, or 0 for any); FALSE past the last.
BOOL ICInfo(DWORD fccType, DWORD index, ICINFO* info);
// A compressor of the type by its handler code; null when there is none or the mode is not ICMODE_COMPRESS.
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode);
// Copies up to cb bytes of the compressor's information; the bytes copied, 0 for a bad handle.
LRESULT ICGetInfo(HIC hic, ICINFO* info, DWORD cb);
LRESULT ICClose(HIC hic);
// ICERR_OK when the compressor has a configuration dialog; none of ours has.
LRESULT ICQueryConfigure(HIC hic);
LRESULT ICConfigure(HIC hic, HWND parent);
LRESULT ICQueryAbout(HIC hic);
// Shows the compressor's name and its library's version in a message box.
LRESULT ICAbout(HIC hic, HWND parent);
// 0 to 10000; 0 for a compressor without quality.
DWORD ICGetDefaultQuality(HIC hic);
// ICERR_OK when the compressor takes the input format (and, when given, makes the output format from it);
// ICERR_BADFORMAT otherwise: a compression other than BI_RGB, a depth it does not take, a size of 0, beyond
// its limits, or not of the steps it needs.
LRESULT ICCompressQuery(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out);
// The bytes of the output format for the input format; 0 when the input is refused.
DWORD ICCompressGetFormatSize(HIC hic, const BITMAPINFO* in);
LRESULT ICCompressGetFormat(HIC hic, const BITMAPINFO* in, BITMAPINFO* out);
// The largest compressed frame for the pair; 0 when refused.
DWORD ICCompressGetSize(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out);
// The frame rate (rate / scale per second) of the frames to come, before ICCompressBegin: encoders that
// write timing into their frames write this one. ICERR_BADPARAM for a rate or scale of 0.
LRESULT ICCompressFramesInfo(HIC hic, DWORD frameCount, DWORD rate, DWORD scale);
LRESULT ICCompressBegin(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out);
// Compresses one frame of the begun format into outData, which holds ICCompressGetSize bytes; the size of
// the result goes to outHeader->biSizeImage, the key-frame flag to *outFlags (AVIIF_KEYFRAME). quality is
// 0 to 10000 (or ICQUALITY_DEFAULT); frameSize and the previous frame are unused: every frame is a key frame.
DWORD ICCompress(HIC hic, DWORD flags, LPBITMAPINFOHEADER outHeader, LPVOID outData,
                 LPBITMAPINFOHEADER inHeader, LPVOID inData, LPDWORD chunkId, LPDWORD outFlags,
                 LONG frameNumber, DWORD frameSize, DWORD quality, LPBITMAPINFOHEADER previousHeader,
                 LPVOID previous);
LRESULT ICCompressEnd(HIC hic);

// ---- AVI files

struct AVIFILE__;
struct AVISTREAM__;
typedef AVIFILE__* PAVIFILE;
typedef AVISTREAM__* PAVISTREAM;

typedef struct {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate; // dwRate / dwScale samples per second
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
} AVISTREAMINFOA;
static_assert(sizeof(AVISTREAMINFOA) == 140);

#define AVIIF_KEYFRAME 0x00000010L

#ifndef OF_WRITE
#define OF_WRITE 0x0001
#endif
#ifndef OF_CREATE
#define OF_CREATE 0x1000
#endif

constexpr HRESULT MakeAviError(int code) {
    return static_cast<HRESULT>(0x80040000u | static_cast<unsigned>(0x4000 + code));
}
#define AVIERR_OK 0
#define AVIERR_UNSUPPORTED MakeAviError(101)
#define AVIERR_BADFORMAT MakeAviError(102)
#define AVIERR_MEMORY MakeAviError(103)
#define AVIERR_INTERNAL MakeAviError(104)
#define AVIERR_BADPARAM MakeAviError(106)
#define AVIERR_BADSIZE MakeAviError(107)
#define AVIERR_BADHANDLE MakeAviError(108)
#define AVIERR_FILEREAD MakeAviError(109)
#define AVIERR_FILEWRITE MakeAviError(110)
#define AVIERR_FILEOPEN MakeAviError(111)
#define AVIERR_COMPRESSOR MakeAviError(112)
#define AVIERR_ERROR MakeAviError(199)
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#endif

// 1.10 (0x010A in the high word).
DWORD VideoForWindowsVersion();
void AVIFileInit();
void AVIFileExit();
// Creates the file (Windows-form path) for writing: mode must hold OF_WRITE and OF_CREATE. AVIERR_FILEOPEN
// when it cannot be created. Every failed write or open leaves its cause as the thread's last error
// (ERROR_DISK_FULL for a full medium...), as Windows writes do.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR path, UINT mode, void* handler);
// One video stream per file; its rate and scale give the frame rate (a rate or scale of 0 is refused).
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info);
// The stream's frame format (a BITMAPINFOHEADER), at position 0, before the first write; the file's header
// is written then.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
// Appends one frame; AVIERR_FILEWRITE when the medium refuses it (full, a size limit).
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten);
ULONG AVIStreamRelease(PAVISTREAM stream);
// Our addition: writes the index and the closing headers, flushes and closes the file, and says whether all
// of it reached the medium (AVIERR_OK, else AVIERR_FILEWRITE). The plain release of a file not finished
// closes it as it stands.
HRESULT AVIFileFinish(PAVIFILE file);
ULONG AVIFileRelease(PAVIFILE file);

#define AVIFileOpen AVIFileOpenA
#define AVIFileCreateStream AVIFileCreateStreamA
#define AVISTREAMINFO AVISTREAMINFOA
