#pragma once
// The encoder object of one Compress call: JPEG 2000 destinations (".90" lossless, ".91" lossy)
// are encoded here frame by frame through OpenJPEG; every other encapsulated destination goes to the JPEG
// codec registry. It holds the codec lock and the JPEG encoders' registration for its lifetime.
#include <cstdint>
#include <vector>

#include "dicomlib/DcmData.h"
#include "platform/mfc/afxmt.h"

class JEncode {
public:
    JEncode();
    virtual ~JEncode();
    JEncode(const JEncode&) = delete;
    JEncode& operator=(const JEncode&) = delete;

    // 1 when the dataset's native pixel data is encoded to its destination syntax, else 0.
    int Encode(DcmData* data);
    // Every frame to a JPEG 2000 code stream, one fragment each: reversible 5/3 wavelet with RCT when
    // lossless, else irreversible 9/7 with ICT at the ratio the compression setting gives (10 by default).
    // False, leaving the pixel data as it was, when the attributes, the stored pixels or any frame fail.
    bool EncodeJPEG2000Lossy(DcmData* data, bool lossless);

    // One native frame (columns x rows pixels of `samples` samples, Bits Allocated laying them out, Bits
    // Stored giving their precision) to a raw JPEG 2000 code stream in `out`, padded to even length. rate is
    // the code stream's size as a fraction of the raw size. False (logged) on failure.
    static bool EncodeFrameLossy(const BYTE* bytes, uint64_t length, std::vector<BYTE>& out, WORD columns,
                                 WORD rows, bool isSigned, WORD samples, WORD bitsAllocated, WORD bitsStored,
                                 double rate);
    static bool EncodeFrameLossless(const BYTE* bytes, uint64_t length, std::vector<BYTE>& out, WORD columns,
                                    WORD rows, bool isSigned, WORD samples, WORD bitsAllocated,
                                    WORD bitsStored);

    // Handed to the JPEG lossless representation parameter.
    int m_prediction = 6;
    int m_pointTransform = 0;

private:
    static bool EncodeFrame(const BYTE* bytes, uint64_t length, std::vector<BYTE>& out, WORD columns,
                            WORD rows, bool isSigned, WORD samples, WORD bitsAllocated, WORD bitsStored,
                            bool lossless, double rate);

    CSingleLock m_lock;
};
