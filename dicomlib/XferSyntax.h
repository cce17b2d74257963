#pragma once
// A transfer syntax reduced to what the reader and writer need: byte order, VR mode and whether pixel data
// is encapsulated (RLE, lossless or lossy), with the UID it came from.
#include "dicomlib/UIDString.h"
#include "platform/win32/wintypes.h"

class XferSyntax {
public:
    // Codes of the byte order and the VR mode.
    static constexpr BYTE LittleEndian = 1;
    static constexpr BYTE BigEndian = 2;
    static constexpr BYTE ImplicitVR = 1;
    static constexpr BYTE ExplicitVR = 2;

    // The UID is empty and the codes are 0 until SetFromUID is called.
    XferSyntax() = default;
    XferSyntax(const XferSyntax&) = default;
    XferSyntax& operator=(const XferSyntax&) = default;
    virtual ~XferSyntax() = default;

    // Never fails: every text, null included, yields one of the known outcomes. An empty text is implicit VR
    // little endian; a syntax this system cannot decode is recognised and marked unsupported.
    void SetFromUID(const char* text);
    void SetFromUIDString(const UIDString& uid);

    BYTE GetByteOrder() const { return m_byteOrder; }
    BYTE GetVRMode() const { return m_vrMode; }
    int IsRLE() const { return m_rle; }
    int IsLossless() const { return m_lossless; }
    int IsLossy() const { return m_lossy; }
    // Nonzero when pixel data is held as fragments in items.
    int IsEncapsulated() const { return m_rle + m_lossless + m_lossy; }
    const UIDString& GetUID() const { return m_uid; }
    // Zero for a syntax whose data this system does not decode (deflate, JPEG-LS, unknown UIDs): readers
    // refuse such files.
    int IsSupported() const { return m_supported; }

private:
    BYTE m_byteOrder = 0;
    BYTE m_vrMode = 0;
    int m_rle = 0;
    int m_lossless = 0;
    int m_lossy = 0;
    int m_supported = 0;
    UIDString m_uid;
};
