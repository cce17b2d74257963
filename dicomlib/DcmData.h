#pragma once
// One DICOM dataset in memory: the element list in tag order, the source and destination transfer syntaxes,
// the image attributes cached when a file is read, the file's window and rescale values, the SOP UIDs, the
// path it came from, and the state the pixel pipeline keeps per dataset. A dataset has no lock: one thread
// uses it at a time. Fields are public because the readers, the writer and the pixel pipeline work on them
// directly, as the dataset's other halves.
#include <cstdint>
#include <vector>

#include "dicomlib/AcquisitionContext.h"
#include "dicomlib/CWBoucles.h"
#include "dicomlib/IOD.h"
#include "dicomlib/MaskSubtractionEntry.h"
#include "dicomlib/PhotometricCode.h"
#include "dicomlib/UIDString.h"
#include "dicomlib/XferSyntax.h"
#include "pixels/CFrameBufferList.h"
#include "platform/mfc/CString.h"
#include "platform/win32/wintypes.h"

class DcmData : public CWBoucles {
public:
    static constexpr int kPathSize = 500;
    // Marks an unset window or rescale value.
    static constexpr int32_t kUnset = -2453;
    // Length argument of SetDataOfTag for a zero-terminated text.
    static constexpr int32_t kTextLength = -2;
    // Most window pairs kept from a file.
    static constexpr int32_t kMaxWindows = 1024;

    DcmData();
    ~DcmData() override;
    DcmData(const DcmData&) = delete;
    DcmData& operator=(const DcmData&) = delete;

    // ---- element list
    // Creates an element (dictionary VR, SS for the pixel-value elements of a signed image, binary size as
    // length) and inserts it in tag order, before any element with the same tag. Null when out of memory.
    IOD* CreateElt(WORD group, WORD element);
    // Takes ownership of an element and puts it at the end of the list, as the readers do.
    void AppendElt(IOD* elt);
    // Unlinks and frees the first element with the tag, moving the cursor; true also when absent.
    bool DeleteElt(WORD group, WORD element);
    // Empties the dataset for reuse (elements, pixel data, frame lists, work buffers, shutters, masks,
    // acquisition context) and resets the display state; the syntaxes and image attributes stay.
    bool DeleteAllElts();
    IOD* FindElt(WORD group, WORD element) const;
    // IOD::GetValue of the first element with the tag, from the first element or following m_next from a
    // start element (inside an item); null when absent.
    void* GetDataFromTag(WORD group, WORD element, IOD* start = nullptr) const;
    // The value bytes read as a decimal number; kUnset when absent, empty or without value bytes.
    double GetDoubleFromTag(WORD group, WORD element) const;
    // Sets a value, creating the element when absent; length kTextLength for a zero-terminated text, else
    // the byte count. Keeps the cached image attributes in step. False when refused.
    bool SetDataOfTag(const void* value, WORD group, WORD element, int32_t length);

    // ---- values
    // 4 for FL, SL and UL, 8 for FD, 2 for SS and US, 0 for every other VR.
    static DWORD GetBinarySize(int32_t vr);
    // Text values: 1 plus the backslashes among the value bytes. Binary VRs (AT, FL, FD, SL, SS, UL, US):
    // the length divided by the size of one value. 0 when absent or empty.
    uint32_t GetValueMultiplicity(WORD group, WORD element) const;
    // Value `index` (from 0) of a backslash-separated value: DS as a double, IS as a 32-bit integer, any
    // other VR as text, always zero-terminated and cut to the destination's size. False for OW and SQ, an
    // absent, empty or byte-less element, too few values, or a destination too small for the number.
    bool GetNthValueFromTag(int index, WORD group, WORD element, void* destination,
                            std::size_t destinationSize) const;
    // Every top-level element's IOD::Dump, each followed by CR LF.
    CString DumpElts() const;

    // ---- image attributes
    // atoi of (0028,0008); 1 when absent or not positive.
    int32_t GetNumberOfFrames() const;
    PhotometricCode GetPhotometricCode() const;
    // By prefix of the first 16 characters, upper-cased: "YBR_FULL" is tested before "YBR_FULL422", so the
    // standard YBR_FULL_422 reads as YBR_FULL (what the codecs deliver) and YBR_PARTIAL_422 as unrecognised.
    static PhotometricCode PhotometricCodeFromText(const char* text);
    bool IsCTImage() const;
    // The readers' step after the elements are read: SOP UIDs, image attributes, frame sizes, frame-list
    // block sizes, file windows, acquisition context, group lengths. False (and logged) when a required
    // value is missing or the sizes cannot be held.
    bool CacheImageAttributes(bool firstFrameOnly);
    // Pixels per frame, frame bytes and total pixel bytes from rows, columns, samples, bytes per sample and
    // frames loaded, in checked 64-bit arithmetic; false (sizes 0) when they overflow.
    bool ComputeFrameSizes();
    // File window values and the further windows (CacheImageAttributes calls it).
    void ReadWindowValues();

    // ---- pixel data
    // The 8 bytes at the cursor start (7FE0,0010) in the source byte order.
    bool IsPixelDataAhead(const BYTE* cursor, uint64_t available) const;
    // The first fragment item after the basic offset table of encapsulated Pixel Data, else null and logged.
    IOD* GetFirstPixelFragment() const;
    CMemory* GetOrgPixelMemory() const;
    CMemory* GetDstPixelMemory() const;
    // Releases the pixel stores and fragments of the first Pixel Data element; true when there is none.
    bool FreePixelData();

    // ---- group lengths and acquisition context
    // Recomputes (gggg,0000) of each group before Pixel Data with the lengths the writer writes (defined
    // lengths, no delimiters, original bytes of normalised values), then (7FE0,0000) by the destination.
    bool UpdateGroupLengths();
    bool ReadAcquisitionContext();
    void FreeAcquisitionContext();

    // ---- fields
    char m_filePath[kPathSize] = {};
    char m_headerPath[kPathSize] = {};
    IOD* m_current = nullptr; // cursor of DeleteElt
    IOD* m_first = nullptr;   // owned chain
    IOD* m_last = nullptr;

    CFrameBufferList m_rawFrames;    // frames as read or decoded
    CFrameBufferList m_storedFrames; // frames after photometric conversion and rescale
    std::vector<BYTE> m_overlayBuffer;
    std::vector<BYTE> m_annotationImage;
    std::vector<BYTE> m_shutterMask; // one byte per pixel, 0 hidden
    std::vector<BYTE> m_display8;

    int64_t m_bytesRemaining = 0; // of the source, not yet parsed
    XferSyntax m_srcSyntax;
    XferSyntax m_dstSyntax;
    int32_t m_conversionState = 0; // ConversionState; 0: no destination syntax chosen
    int32_t m_rescaleState = -1;   // -1: Rescale Intercept and Slope not read yet
    int32_t m_framesInFile = -1;
    DWORD m_frameLoadingSwitch = 0;
    uint64_t m_totalPixelBytes = 0; // frame bytes x frames loaded
    uint64_t m_frameBytes = 0;      // rows x columns x samples x bytes per sample
    WORD m_rows = 0;
    WORD m_columns = 0;
    WORD m_bytesPerSample = 0;
    DWORD m_framesLoaded = 0;
    WORD m_samplesPerPixel = 1;
    WORD m_pixelRepresentation = 0;
    SHORT m_planarConfiguration = 0;
    // Display state of the windowing.
    int32_t m_paddedFlag = 0;
    int32_t m_rowStride = -1;
    int32_t m_paddedSize = -1;
    int32_t m_invert = 0;
    char m_orientation[5] = {'L', 'T', 'R', 'B', '\0'}; // OrientationState of the stored image
    uint64_t m_pixelsPerFrame = 0;
    int32_t m_displayCenter = 127;
    int32_t m_displayWidth = 255;
    int32_t m_fileWindowWidth = kUnset;
    int32_t m_fileWindowCenter = kUnset;
    double m_fileWindowCenterValue = kUnset;
    double m_fileWindowWidthValue = kUnset;
    double m_rescaleIntercept = 0.0;
    double m_rescaleSlope = 1.0;
    PhotometricCode m_photometric = PHOTOMETRIC_UNKNOWN;
    int32_t m_windowCount = 0;
    std::vector<double> m_windowCenters; // windows 2 to window count
    std::vector<double> m_windowWidths;
    AcquisitionContext* m_acquisitionContext = nullptr; // owned list

    BYTE m_fujiTest = 255; // 255: not tested yet
    int32_t m_fujiFilterPending = 0;
    int32_t m_fujiFilterState = 0;
    WORD m_storedLimits[2] = {0, 0};
    int32_t m_framesOnDemandState = -1;
    int32_t m_currentFrameIndex = 0;
    int32_t m_currentFrameCount = 0;
    std::vector<DWORD> m_frameOffsets; // offset of each frame in the file
    DWORD m_firstFramePosition = 0;
    std::vector<BYTE> m_frameLoaded; // one flag per frame
    std::vector<MaskSubtractionEntry> m_maskEntries;
    BYTE m_maskRead = 0;
    BYTE m_maskActive = 0;
    BYTE m_shutterPresent = 0;
    BYTE m_shutterKind = 0; // ShutterKind: 0 none, 1 rectangular, 2 circular, 3 polygonal
    int32_t m_shutterLeft = 0;
    int32_t m_shutterRight = 0;
    int32_t m_shutterTop = 0;
    int32_t m_shutterBottom = 0;
    int32_t m_shutterCenterX = 0;
    int32_t m_shutterCenterY = 0;
    int32_t m_shutterRadius = 0;
    struct ShutterVertex {
        int32_t x; // column
        int32_t y; // row
    };
    std::vector<ShutterVertex> m_shutterPolygon;
    std::vector<WORD> m_display16;
    BYTE m_displayDepth = 8;
    BYTE m_compressionSetting = 70; // CompressionSetting
    int32_t m_processedMark = 1;
    int32_t m_printMark = 0;
    int32_t m_reducedCompanion = 0; // read from the half-size ".std" companion
    int32_t m_incompleteElement = 0;
    UIDString m_sopClassUID;
    UIDString m_sopInstanceUID;
    DWORD m_fileLength = 0;
    int32_t m_storedFramesConverted = 0;
    int32_t m_highBitOffset = 0;

private:
    IOD* FindPixelData() const;
    void ResetDisplayState();
    // Writes `value` into (gggg,0000) when the element exists (or when create is set).
    bool SetGroupLength(WORD group, DWORD value, bool create);
};
