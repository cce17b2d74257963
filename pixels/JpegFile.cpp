// The JPEG file writer on the IJG library (libjpeg-turbo's 8-bit build). A fatal library error leaves the
// compressor through longjmp, so the compression runs in functions that hold no object with a destructor;
// the file goes through the outputs' one road (written aside, put in place whole, a target that is no file
// refused unopened).
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <jpeglib.h>

#include "dicomlib/PhotometricCode.h"
#include "pixels/JpegExport.h"
#include "platform/win32/output_file.h"

namespace {

thread_local int tWriteError = 0;

// The file aside that the output made (native), a regular file of this program's own.
std::FILE* OpenForWriting(const char* path) {
    return std::fopen(path, "wbe");
}

std::atomic<JpegFileOpener> gOpener{&OpenForWriting};

// The system's error of a failed write, a generic one when it left none.
int WriteErrorOr(int fallback) {
    return errno ? errno : fallback;
}

// The library's error manager first, so the pointer the library holds is ours too.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX]; // 200 bytes: nothing shows or logs it
};

J_COLOR_SPACE ColourSpace(int colourType) {
    switch (colourType) {
    case PHOTOMETRIC_MONOCHROME1:
    case PHOTOMETRIC_MONOCHROME2:
        return JCS_GRAYSCALE;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_ARGB:
        return JCS_RGB;
    case PHOTOMETRIC_CMYK:
        return JCS_CMYK;
    case PHOTOMETRIC_YBR_FULL:
    case PHOTOMETRIC_YBR_FULL422:
    case PHOTOMETRIC_YBR_PARTIAL422:
        return JCS_YCbCr;
    default:
        return JCS_UNKNOWN;
    }
}

// Everything between the compressor's creation and its destruction; any library error leaves from here.
void CompressRows(jpeg_compress_struct& info, std::FILE* file, const BYTE* pixels, int width, int height,
                  int colourType, int quality, int components) {
    jpeg_stdio_dest(&info, file);
    // A size of 0 is the library's own empty-image error; nothing negative reaches its unsigned fields.
    info.image_width = width > 0 ? static_cast<JDIMENSION>(width) : 0;
    info.image_height = height > 0 ? static_cast<JDIMENSION>(height) : 0;
    info.input_components = components;
    info.in_color_space = ColourSpace(colourType);
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The samples are stored as they come: RGB stays R, G, B (with the Adobe marker), not YCbCr.
    jpeg_set_colorspace(&info, info.in_color_space);
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = std::size_t{info.image_width} * static_cast<std::size_t>(components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<BYTE*>(pixels + std::size_t{info.next_scanline} * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
}

// The jump point: true when every row reached the file's stream.
bool Compress(std::FILE* file, const BYTE* pixels, int width, int height, int colourType, int quality,
              int components) {
    jpeg_compress_struct info{}; // no memory manager until created: destroying it then does nothing
    JpegErrorManager error{};
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    CompressRows(info, file, pixels, width, height, colourType, quality, components);
    jpeg_destroy_compress(&info);
    return true;
}

// What JpegWriteError tells of a failed output: its system error, or a refusal's for what was refused by
// looking (no file at the name).
int ErrorOf(const winfile::OutputFailure& failure) {
    return failure.error ? failure.error : EACCES;
}

} // namespace

int JpegWriteError() {
    return tWriteError;
}

void ClearJpegWriteError() {
    tWriteError = 0;
}

JpegFileOpener SetJpegFileOpener(JpegFileOpener opener) {
    return gOpener.exchange(opener ? opener : &OpenForWriting);
}

void JpegErrorExit(jpeg_common_struct* info) {
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

int WriteJpegFile(const BYTE* pixels, const char* path, int width, int height, int colourType, int quality,
                  int bits, int components) {
    tWriteError = 0;
    try {
        // The library is an 8-bit build: deeper samples would be read as twice as many 8-bit ones.
        if (!pixels || !path || !*path || bits > 8)
            return 0;
        winfile::OutputFile output;
        if (!output.Open(path)) {
            tWriteError = ErrorOf(output.Failure());
            return 0;
        }
        errno = 0;
        std::FILE* file = gOpener.load()(output.AsidePath().c_str());
        if (!file) {
            output.Fail(WriteErrorOr(EACCES));
            tWriteError = ErrorOf(output.Failure());
            return 0;
        }
        errno = 0;
        bool written = Compress(file, pixels, width, height, colourType, quality, components);
        // A stream that could not take the rows says why; a library error of its own leaves no system error
        // and is no fault of the target's.
        int error = written ? 0 : errno;
        if (std::fclose(file) != 0 && !error)
            error = WriteErrorOr(EIO);
        if (error)
            output.Fail(error);
        if (!written || error || !output.Commit()) {
            if (output.Failure().fault != winfile::OutputFault::None)
                tWriteError = ErrorOf(output.Failure());
            return 0;
        }
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}
