#pragma once
// The AVI writer of the video export: one compressed video stream written through the platform's AVI file
// services. The file goes through the outputs' one road (platform/win32/output_file.h): written aside in the
// folder of the file it replaces, which it replaces whole only once every frame and the index are on the
// medium (a link to a file has that file replaced), so an existing file of that name is kept until then, a
// failure at any step leaves no partial file, and a target that is no file is refused unopened.
#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/mfc/CString.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/output_file.h"

// A stream's rate as an AVI header states it: `rate` frames every `scale` seconds.
struct VideoRate {
    DWORD rate = 25;
    DWORD scale = 1;
};

class CAviWriter {
public:
    // The frame rate written when none is given.
    static constexpr int kDefaultFrameRate = 30;

    CAviWriter();
    // Releases what is held: a file not finished is removed.
    ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    void SetFileName(const CString& name) { m_fileName = name; }
    const CString& GetFileName() const { return m_fileName; }
    // Frames per second; a rate below 1 is written as 1, so no rate of 0 reaches the stream.
    void SetFrameRate(int rate) { SetFrameRate(VideoRate{rate < 1 ? 1u : static_cast<DWORD>(rate), 1}); }
    // Frames per so many seconds, for runs slower than one frame a second; a 0 of either is written as 1.
    void SetFrameRate(const VideoRate& rate) {
        m_frameRate = static_cast<int>(std::clamp<DWORD>(rate.rate, 1, 0x7FFFFFFF));
        m_frameScale = std::clamp<DWORD>(rate.scale, 1, 0x7FFFFFFF);
    }
    int GetFrameRate() const { return m_frameRate; }
    DWORD GetFrameScale() const { return m_frameScale; }
    void SetInputFormat(const BITMAPINFOHEADER& format) { m_inputFormat = format; }
    BITMAPINFOHEADER& GetInputFormat() { return m_inputFormat; }
    // The compressor, borrowed: the dialog opens and closes it.
    void SetCompressor(HIC compressor) { m_compressor = compressor; }
    HIC GetCompressor() const { return m_compressor; }

    // Creates the file aside for writing; m_status says why it could not be, GetFailure what the person is
    // told of it.
    HRESULT OpenFile();
    // The compressor's output format for the input format, checked with a compress query.
    HRESULT GetOutputFormat();
    const BITMAPINFO* GetOutput() const { return reinterpret_cast<const BITMAPINFO*>(m_outputFormat.get()); }
    BITMAPINFO* GetOutput() { return reinterpret_cast<BITMAPINFO*>(m_outputFormat.get()); }
    HRESULT CreateStream();
    // Compresses one input-format frame as a key frame into `buffer` (of the compressor's maximum size) and
    // writes it as sample `frame`.
    HRESULT CompressAndWrite(LONG frame, void* pixels, void* buffer, DWORD bufferSize, DWORD quality);
    // Writes the index, closes the file and puts it in place of the target; false, with no file left aside,
    // when any of it failed.
    bool Finish();
    // Releases the stream and the file; a file not finished is removed.
    void Release();
    // Frees the output format.
    void FreeOutputFormat();
    const CString& GetStatus() const { return m_status; }
    // The temporary file (native) while one is written; empty otherwise.
    const std::string& GetAsidePath() const { return m_output.AsidePath(); }
    // Why the last file was not written, when the fault was the target's (not a file, a full medium...).
    const winfile::OutputFailure& GetFailure() const { return m_output.Failure(); }

private:
    HIC m_compressor = nullptr;
    BITMAPINFOHEADER m_inputFormat{};
    std::unique_ptr<BYTE[]> m_outputFormat;
    DWORD m_outputFormatSize = 0;
    CString m_fileName = "Untitled.avi";
    int m_frameRate = kDefaultFrameRate;
    DWORD m_frameScale = 1;
    CString m_status;
    // The first write the medium refused (a Windows error code), kept from whichever thread wrote.
    void NoteWriteError(DWORD code);
    std::atomic<DWORD> m_writeError{0};
    winfile::OutputFile m_output;
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_stream = nullptr;
    bool m_libraryOpen = false;
};
