#pragma once
// The decoder object of one Decompress call: JPEG 2000 sources (".90", ".91") are decoded here
// frame by frame through OpenJPEG; every other encapsulated source goes to the JPEG codec registry. It holds
// the codec lock and the JPEG decoders' registration for its lifetime.
#include <cstdint>
#include <vector>

#include "dicomlib/DcmData.h"
#include "platform/mfc/afxmt.h"

class JDecode {
public:
    JDecode();
    virtual ~JDecode();
    JDecode(const JDecode&) = delete;
    JDecode& operator=(const JDecode&) = delete;

    // 1 when the dataset's encapsulated pixel data is decoded into its converted store, else 0.
    int Decode(DcmData* data);
    // True when Decode has a decoder for the encapsulated transfer syntax (JPEG 2000 or a registered JPEG
    // process).
    bool CanDecode(const char* uid) const;
    // Every frame (or, frame by frame, the current one) into the converted store, pixel-interleaved, with
    // the bytes per sample of Bits Allocated. 0 (logged) when the attributes are missing or not valid, or any
    // frame fails: no frame is ever left out silently.
    int DecodeJPEG2000(DcmData* data);
    // One code stream (raw, or in a JP2 file wrapper) into `frame` of columns x rows x samples samples. A
    // code stream whose size, component count or depth does not fit the dataset is refused before it is
    // decoded. Signedness is the dataset's Pixel Representation when one is given (0 or 1): a stream labelled
    // the other way is read as the dataset says; -1 keeps the code stream's own.
    static bool DecodeFrame(const BYTE* codeStream, uint64_t length, WORD columns, WORD rows, WORD samples,
                            WORD bitsAllocated, std::vector<BYTE>& frame, int pixelRepresentation = -1);
    // The same into `capacity` bytes at `frame`, which must hold the whole frame.
    static bool DecodeFrameInto(const BYTE* codeStream, uint64_t length, WORD columns, WORD rows,
                                WORD samples, WORD bitsAllocated, BYTE* frame, uint64_t capacity,
                                int pixelRepresentation = -1);

private:
    CSingleLock m_lock;
};
