/*
 * Writes compressed frames to an AVI file built aside, which replaces the target only when
 * everything succeeded. The order is OpenFile, GetOutputFormat, CreateStream, CompressAndWrite for
 * each frame, then Finish; a compressor and an input format must be set before the format is asked
 * for. The first write error is kept in m_writeError, and Release, the common end of every road,
 * hands it to the output and drops what was not committed.
 */
#include "tools/CAviWriter.h"

#include "platform/win32/errors.h"
#include "platform/win32/paths.h"
#include <cstdio>
#include <cstring>

CAviWriter::CAviWriter() = default;

CAviWriter::~CAviWriter() {
    Release();
}

HRESULT CAviWriter::OpenFile() {
    m_status = "Ok";
    if (VideoForWindowsVersion() < 0x010A0000) {
        m_status = "Version of Video for Windows too old. Come on, join the 21th century!";
        return AVIERR_UNSUPPORTED;
    }
    // Must come before the error is reset: Release still reports the previous output's write
    // error, and that one must not be charged to the new file.
    Release();
    m_writeError = ERROR_SUCCESS;
    // The video is written aside, in the folder of the file it replaces; a target that is no file is refused
    // before anything opens it.
    if (!m_output.Open(m_fileName.GetString())) {
        char text[600];
        std::snprintf(text, sizeof text, "AVI Engine failed to initialize. Check filename %s.",
                      m_fileName.GetString());
        m_status = text;
        return AVIERR_FILEOPEN;
    }
    AVIFileInit();
    // Set even though the open below may fail, so that Release matches this AVIFileInit with
    // exactly one AVIFileExit.
    m_libraryOpen = true;
    const HRESULT result = AVIFileOpenA(&m_file, winpath::FromNative(m_output.AsidePath()).c_str(),
                                        OF_WRITE | OF_CREATE, nullptr);
    if (result == AVIERR_OK)
        return result;
    NoteWriteError(::GetLastError());
    char text[600];
    switch (result) {
    case REGDB_E_CLASSNOTREG:
        m_status =
            "According to the registry, the type of file specified in AVIFileOpen does not have a handler to "
            "process it";
        break;
    case AVIERR_BADFORMAT:
        m_status = "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
        break;
    case AVIERR_MEMORY:
        m_status = "The file could not be opened because of insufficient memory.";
        break;
    case AVIERR_FILEREAD:
        m_status = "A disk error occurred while reading the file.";
        break;
    case AVIERR_FILEOPEN:
        m_status = "A disk error occurred while opening the file.";
        break;
    default:
        std::snprintf(text, sizeof text, "AVI Engine failed to initialize. Check filename %s.",
                      m_fileName.GetString());
        m_status = text;
        break;
    }
    // After a failure the output and the library are still open; the next Release closes them and
    // passes on the noted error.
    return result;
}

HRESULT CAviWriter::GetOutputFormat() {
    FreeOutputFormat();
    const BITMAPINFO* input = reinterpret_cast<const BITMAPINFO*>(&m_inputFormat);
    const DWORD size = ICCompressGetFormatSize(m_compressor, input);
    if (size < sizeof(BITMAPINFOHEADER))
        return AVIERR_BADFORMAT;
    m_outputFormat = std::make_unique<BYTE[]>(size);
    m_outputFormatSize = size;
    std::memset(m_outputFormat.get(), 0, sizeof(BITMAPINFOHEADER));
    // The first call fills in the format the compressor would produce, the second confirms that it
    // accepts this pair of input and output.
    if (ICCompressGetFormat(m_compressor, input, GetOutput()) != ICERR_OK ||
        ICCompressQuery(m_compressor, input, GetOutput()) != ICERR_OK) {
        FreeOutputFormat();
        return AVIERR_BADFORMAT;
    }
    return AVIERR_OK;
}

HRESULT CAviWriter::CreateStream() {
    if (!m_file || !m_outputFormat)
        return AVIERR_BADPARAM;
    const BITMAPINFOHEADER& out = GetOutput()->bmiHeader;
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    // Frames per second are dwRate / dwScale: a rate of 25 with a scale of 1 plays 25 frames a
    // second.
    info.dwScale = m_frameScale;
    info.dwRate = static_cast<DWORD>(m_frameRate);
    info.dwSuggestedBufferSize = out.biSizeImage;
    info.rcFrame = RECT{0, 0, out.biWidth, out.biHeight};
    HRESULT result = AVIFileCreateStreamA(m_file, &m_stream, &info);
    if (result == AVIERR_OK)
        result = AVIStreamSetFormat(m_stream, 0, m_outputFormat.get(), static_cast<LONG>(m_outputFormatSize));
    if (result == AVIERR_FILEWRITE)
        NoteWriteError(::GetLastError());
    return result;
}

HRESULT CAviWriter::CompressAndWrite(LONG frame, void* pixels, void* buffer, DWORD bufferSize,
                                     DWORD quality) {
    if (!m_stream || !m_outputFormat || !buffer || bufferSize == 0)
        return AVIERR_BADPARAM;
    BITMAPINFOHEADER& out = GetOutput()->bmiHeader;
    DWORD chunk = 0, flags = 0;
    // Each frame is a key frame, so no previous frame is passed. ICCompress puts the compressed
    // size in out.biSizeImage, which changes from frame to frame and gives the number of bytes to
    // write.
    const DWORD compressed =
        ICCompress(m_compressor, ICCOMPRESS_KEYFRAME, &out, buffer, &m_inputFormat, pixels, &chunk, &flags,
                   frame, frame == 0 ? 0xFFFFFF : 0, quality, nullptr, nullptr);
    if (compressed != static_cast<DWORD>(ICERR_OK) || out.biSizeImage == 0 || out.biSizeImage > bufferSize)
        return AVIERR_COMPRESSOR;
    const HRESULT written = AVIStreamWrite(m_stream, frame, 1, buffer, static_cast<LONG>(out.biSizeImage),
                                           AVIIF_KEYFRAME, nullptr, nullptr);
    if (written == AVIERR_FILEWRITE)
        NoteWriteError(::GetLastError());
    return written;
}

bool CAviWriter::Finish() {
    if (!m_file)
        return false;
    // The stream belongs to the file and is released before the file is finished.
    if (m_stream)
        AVIStreamRelease(m_stream);
    m_stream = nullptr;
    const HRESULT finished = AVIFileFinish(m_file);
    if (finished == AVIERR_FILEWRITE)
        NoteWriteError(::GetLastError());
    AVIFileRelease(m_file);
    m_file = nullptr;
    // The file is closed by now, which moving it into place needs. Commit is tried only after a
    // clean finish; otherwise Release abandons the file aside and the target stays as it was.
    const bool placed = finished == AVIERR_OK && m_output.Commit();
    Release();
    return placed;
}

void CAviWriter::NoteWriteError(DWORD code) {
    DWORD none = ERROR_SUCCESS;
    // Only the first error is stored, as later ones tend to follow from it: a full disk noted
    // first is not replaced by a later access error. A code of 0 becomes ERROR_WRITE_FAULT, since
    // 0 stands for no error here.
    m_writeError.compare_exchange_strong(none, code == ERROR_SUCCESS ? ERROR_WRITE_FAULT : code);
}

// Can be called at any stage and again, as each handle is nulled once released. The order counts:
// stream before file, file closed before its output is abandoned, Fail before Abandon so the cause
// is recorded, and the library last.
void CAviWriter::Release() {
    if (m_stream)
        AVIStreamRelease(m_stream);
    m_stream = nullptr;
    if (m_file)
        AVIFileRelease(m_file);
    m_file = nullptr;
    // A write the medium refused is the output's failure; any other end leaves no file and no fault.
    if (m_output.IsOpen() && m_writeError != ERROR_SUCCESS)
        m_output.Fail(winfile::ErrnoOfWin32Error(m_writeError));
    m_output.Abandon();
    if (m_libraryOpen)
        AVIFileExit();
    m_libraryOpen = false;
}

void CAviWriter::FreeOutputFormat() {
    m_outputFormat.reset();
    m_outputFormatSize = 0;
}
