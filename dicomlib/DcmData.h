#pragma once
// One DICOM dataset in memory: the element list in tag order, the source and destination transfer syntaxes,
// the image attributes cached when a file is read, the file's window and rescale values, the SOP UIDs, the
// path it came from, and the state the pixel pipeline keeps per dataset. A dataset has no lock: one thread
// uses it at a time. The element list and the conversion state change only through members, which keep them
// consistent, and so does the pixel state (stored frames, display buffers and window, inversion, orientation,
// shutter, frame orientations), a class of the pixel pipeline that the dataset holds; the other fields are
// public because the readers, the writer and the pixel pipeline work on them directly, as the dataset's other
// halves.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dicomlib/AcquisitionContext.h"
#include "dicomlib/AnnotationTextBlock.h"
#include "dicomlib/CFrameBufferList.h"
#include "dicomlib/CImageOrientation.h"
#include "dicomlib/CWBoucles.h"
#include "dicomlib/DatasetPixels.h"
#include "dicomlib/EltChain.h"
#include "dicomlib/FragmentTable.h"
#include "dicomlib/IOD.h"
#include "dicomlib/ImageDescription.h"
#include "dicomlib/MaskSubtractionEntry.h"
#include "dicomlib/OrientationState.h"
#include "dicomlib/PhotometricCode.h"
#include "dicomlib/ProgressCallback.h"
#include "dicomlib/ReadContext.h"
#include "dicomlib/ShutterKind.h"
#include "dicomlib/Tags.h"
#include "dicomlib/UIDString.h"
#include "dicomlib/XferSyntax.h"
#include "platform/mfc/CString.h"
#include "platform/win32/wintypes.h"

struct ModalityLut;

class Buffer;
class ByteSource;
class CDC;
class FileRewrite;
class cFMM;

class DcmData : public CWBoucles {
public:
    static constexpr int kPathSize = 500;
    // Marks an unset window or rescale value.
    static constexpr int32_t kUnset = -2453;
    // Length argument of SetDataOfTag for a zero-terminated text.
    static constexpr int32_t kTextLength = -2;
    // Most window pairs kept from a file.
    static constexpr int32_t kMaxWindows = 1024;
    // JPEG quality, JPEG 2000 rate and lossy ratio of a conversion, until something changes it.
    static constexpr BYTE kDefaultCompressionSetting = 70;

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
    // acquisition context) and resets the display state and the conversion (no destination syntax chosen,
    // the default compression setting, no attributes kept, no frame orientations); the source syntax and
    // the image attributes stay.
    bool DeleteAllElts();
    IOD* FindElt(WORD group, WORD element) const;
    // The top-level elements in list order (null when there is none), and the cursor DeleteElt leaves.
    IOD* GetFirstElt() const { return m_elts.First(); }
    IOD* GetLastElt() const { return m_elts.Last(); }
    IOD* GetCursorElt() const { return m_elts.Cursor(); }
    // IOD::GetValue of the first element with the tag, from the first element or following m_next from a
    // start element (inside an item); null when absent.
    void* GetDataFromTag(WORD group, WORD element, IOD* start = nullptr) const;
    // The value bytes read as a decimal number; kUnset when absent, empty or without value bytes.
    double GetDoubleFromTag(WORD group, WORD element) const;
    // Sets a value, creating the element when absent; length kTextLength for a zero-terminated text, else
    // the byte count. Keeps the held image (m_image) in step. False when refused.
    bool SetDataOfTag(const void* value, WORD group, WORD element, int32_t length);

    // The same by a named tag.
    IOD* CreateElt(DicomTag tag) { return CreateElt(tag.group, tag.element); }
    bool DeleteElt(DicomTag tag) { return DeleteElt(tag.group, tag.element); }
    IOD* FindElt(DicomTag tag) const { return FindElt(tag.group, tag.element); }
    void* GetDataFromTag(DicomTag tag, IOD* start = nullptr) const {
        return GetDataFromTag(tag.group, tag.element, start);
    }
    double GetDoubleFromTag(DicomTag tag) const { return GetDoubleFromTag(tag.group, tag.element); }
    bool SetDataOfTag(const void* value, DicomTag tag, int32_t length) {
        return SetDataOfTag(value, tag.group, tag.element, length);
    }

    // ---- values
    // 4 for FL, SL and UL, 8 for FD, 2 for SS and US, 0 for every other VR.
    static DWORD GetBinarySize(int32_t vr);
    // Text values: 1 plus the backslashes among the value bytes. Binary VRs (AT, FL, FD, SL, SS, UL, US):
    // the length divided by the size of one value. 0 when absent or empty.
    uint32_t GetValueMultiplicity(WORD group, WORD element) const;
    uint32_t GetValueMultiplicity(DicomTag tag) const { return GetValueMultiplicity(tag.group, tag.element); }
    // Value `index` (from 0) of a backslash-separated value: DS as a double, IS as a 32-bit integer, any
    // other VR as text, always zero-terminated and cut to the destination's size. False for OW and SQ, an
    // absent, empty or byte-less element, too few values, or a destination too small for the number.
    bool GetNthValueFromTag(int index, WORD group, WORD element, void* destination,
                            std::size_t destinationSize) const;
    // Every top-level element's IOD::Dump, each followed by CR LF.
    CString DumpElts() const;

    // ---- image attributes
    // Rows, columns, samples, bit depths, representation, planar configuration, frames and photometric
    // interpretation as the elements give them now (ReadImageDescription). The dataset holds its image in
    // m_image, which may differ: it is turned with the stored frames.
    ImageDescription GetImageDescription() const;
    // The frame count the readers, the loaders and the exports go by: once the image attributes are cached,
    // as ResolveFrameCount settled it; before, Number of Frames when it is a whole positive number, else 1.
    int32_t GetNumberOfFrames() const;
    // Number of Frames (0028,0008) as a whole positive number and nothing else; 0 otherwise.
    static int32_t StatedFrameCount(const IOD* count);
    // The window the file does not give, taken from the first window shown, so a reset gives it back.
    void KeepShownWindowAsFileWindow(int32_t centre, int32_t width) {
        m_fileWindowCenter = centre;
        m_fileWindowWidth = width;
    }

    // ---- how the dataset is used
    // Read from the half-size ".std" companion, or from the full image.
    void SetReducedCompanion(bool reduced) { m_reducedCompanion = reduced ? 1 : 0; }
    // Shown for print or export: the monitor correction stays out.
    void SetPrintMark(bool print) { m_printMark = print ? 1 : 0; }
    void SetVipRight(bool right) { m_vipRight = right ? 1 : 0; }
    PhotometricCode GetPhotometricCode() const;
    // By prefix of the first 16 characters, upper-cased: "YBR_FULL" is tested before "YBR_FULL422", so the
    // standard YBR_FULL_422 reads as YBR_FULL (what the codecs deliver) and YBR_PARTIAL_422 as unrecognised.
    static PhotometricCode PhotometricCodeFromText(const char* text);
    bool IsCTImage() const;
    // The SOP class is RT Dose Storage, whose samples may be 32 bits.
    bool IsRtDoseImage() const;
    // The readers' step after the elements are read: SOP UIDs, image attributes, frame sizes, frame-list
    // block sizes, file windows, acquisition context, group lengths. False (and logged) when a required
    // value is missing or the sizes cannot be held.
    bool CacheImageAttributes(bool firstFrameOnly);
    // The one frame-count rule. Number of Frames stands when it is a whole positive number and native Pixel
    // Data hold that many frames (or do not hold one); when it is missing, not such a number (text after its
    // digits included) or more than the data hold, the count of whole frames native data hold is taken
    // (logged when it differs from one frame). False (logged) when the count cannot be told.
    // Encapsulated frames are counted as stated.
    bool ResolveFrameCount();
    // Bytes of one native frame as the readers accept its samples (32 bits in RT Dose too); false when an
    // attribute it needs is missing.
    bool GetCountedFrameBytes(uint64_t& bytes) const;
    // Pixels per frame, frame bytes and total pixel bytes from rows, columns, samples, bytes per sample and
    // frames loaded, in checked 64-bit arithmetic; false (sizes 0) when they overflow.
    bool ComputeFrameSizes();
    // The block sizes of both frame lists from the cached image attributes (after ComputeFrameSizes): the
    // frame bytes for the raw frames; three bytes a pixel for palette colour, two a sample for one-byte
    // single samples, else the frame bytes for the stored frames. Other kinds leave the lists as they are.
    void SizeFrameLists();
    // The frames as read or decoded, held only while the stored frames are made from them.
    const CFrameBufferList& GetRawFrames() const { return m_rawFrames; }
    CFrameBufferList& GetRawFrames() { return m_rawFrames; }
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
    // The first Pixel Data element, or null.
    IOD* FindPixelData() const;
    // Names and sizes the stored pixel store of Pixel Data from the SOP Instance UID.
    CMemory* PreparePixelStore(IOD* element, uint64_t size, const char* allocFailureText);
    // Unlinks and frees the last element of the list.
    void RemoveLastElt();

    // ---- reading a Part 10 file (DcmDataRead.cpp, DcmDataReadPixels.cpp)
    // The first block of a memory image read block by block.
    static constexpr uint32_t kFirstBlockSize = 540672;
    // Files from this size on are parsed from the open file, and pixel stores from this size on are files.
    static constexpr uint32_t kMemoryImageLimit = 300000000;

    // Reads the file into this (emptied) dataset: 1, or 0 when it cannot be opened or read or the parse
    // fails. inMemory: a file below kMemoryImageLimit is parsed from a memory image, released before the
    // return. firstFrameOnly: only the first frame's pixel bytes are kept (block by block from memory).
    // With m_framesLeftInFile, native little-endian pixel data of several frames read whole stay in the file:
    // the Pixel Data store reads them where they lie (CMemory::AttachFileRegion).
    int LoadFile(const char* path, bool inMemory, bool firstFrameOnly);
    // Set by a caller that reads the frames of a whole load a few at a time (the image load): the pixel
    // bytes of a run are then never copied whole before the frames are made from them.
    bool m_framesLeftInFile = false;
    // The file a whole read with m_framesLeftInFile parses, while it parses it.
    std::string m_framesFile;
    // Every element before Pixel Data, read block by block into the memory image of `file`, which keeps the
    // part loaded so far, its open file while more remains, and its read position at the start of Pixel
    // Data. 0, or 4 when the file cannot be opened or read, has no meta group, or a required value is
    // missing. The callback gets 10 before reading and 50 after success.
    int ReadDicomHeader(const char* path, cFMM* file, ProgressCallback callback, void* datum);
    // The whole dataset up to and including Pixel Data: 1, or 0. From memory a file without a valid meta
    // group fails; from an open file it is read from byte 0 as implicit VR little endian. Without the meta
    // check the source syntax must be set (an unset one reads as implicit VR little endian).
    int ReadFromMemory(ByteSource& cursor, bool metaCheck, bool firstFrameOnly);
    int ReadFromFile(cFMM* file, bool metaCheck, bool firstFrameOnly);
    // Block by block in first-frame mode: 0 when the dataset is complete; 1 when more of the file is
    // needed (up to wantedEnd at least), 2 when the first frame's pixel bytes are needed (as much again);
    // 4 on a read error. ReadFromMemoryProgressive starts with the meta check, ContinueFromMemory goes on
    // after the caller has loaded more.
    int ReadFromMemoryProgressive(ByteSource& cursor, uint64_t& wantedEnd);
    int ContinueFromMemory(ByteSource& cursor, uint64_t& wantedEnd);

    // The steps of the readers.
    // Preamble, "DICM" and the meta group, read in explicit VR little endian and then removed; the source
    // syntax becomes the one it names. The cursor is left at the first element of the dataset.
    bool CheckMetaHeader(ByteSource& cursor, ReadContext& context);
    // One element header; the new element is appended to the list.
    bool ReadTagAndLength(ByteSource& cursor, ReadContext& context, IOD*& element);
    // One top-level element: header, then Pixel Data or the value. headerFailureText replaces the log text
    // of an unreadable header when given. An element short of bytes is removed again and the cursor put
    // back at its header.
    ReadStep ReadElt(ByteSource& cursor, ReadContext& context, const char* headerFailureText);
    bool ReadSubElt(ByteSource& cursor, ReadContext& context, IOD* element);
    bool ReadPixelData(ByteSource& cursor, ReadContext& context, IOD* element);
    bool ReadNativePixelData(ByteSource& cursor, ReadContext& context, IOD* element);
    // The count native pixel bytes at the cursor are several frames of a whole read with m_framesLeftInFile,
    // which can be read again from the file where they lie.
    bool LeavesFramesInFile(const ByteSource& cursor, const ReadContext& context, const IOD* element,
                            uint64_t count) const;
    bool ReadEncapsulatedPixelData(ByteSource& cursor, ReadContext& context, IOD* element);
    // Rows x columns x samples x bytes per sample from the elements read so far, when (0028,0002),
    // (0028,0010), (0028,0011) and (0028,0100) are all there and Bits Allocated is at most 16.
    bool GetFirstFrameBytes(uint64_t& bytes) const;

    // ---- group lengths and acquisition context
    // Recomputes (gggg,0000) of each group before Pixel Data with the lengths the writer writes (defined
    // lengths, no delimiters, original bytes of normalised values), then (7FE0,0000) by the destination.
    bool UpdateGroupLengths();
    bool ReadAcquisitionContext();
    void FreeAcquisitionContext();

    // ---- the pixel state: stored frames, display buffers and window, inversion, orientation, shutter
    // geometry and mask, frame orientations. The pixel pipeline defines it (PixelState, pixels/PixelState.h,
    // reached through PixelsOf) and makes one for every dataset; null in a program without the pipeline.
    DatasetPixels* GetPixels() { return m_pixels ? m_pixels.get() : MakePixels(); }
    const DatasetPixels* GetPixels() const { return m_pixels ? m_pixels.get() : MakePixels(); }
    // What another dataset's view of its image needs, copied into this one: the image attributes, file
    // windows, overlay texts and orientation letters, the display window and orientation; no display buffer
    // (the copy is windowed when shown). withFirstFrame: the stored frames become a copy of the other's
    // first.
    void CopyViewStateFrom(const DcmData& from, bool withFirstFrame);

    // ---- the state of the pixel pipeline's steps on this dataset (pixels/DcmDataPipeline.h)
    // The rescale the stored frames received, kept after the file's values are consumed so that frames
    // converted later (on demand) are rescaled alike; forgotten when the rescale is read afresh.
    int32_t m_appliedRescale = 0;
    double m_appliedIntercept = 0.0;
    double m_appliedSlope = 1.0;
    // A whole load converting its frames a few at a time: the range of the frames converted so far, from
    // which the load's default window is derived once the last is converted, as from one conversion of all.
    bool m_convertingInParts = false;
    int32_t m_partsMinimum = 0;
    int32_t m_partsMaximum = 0;

    // ---- fields
    char m_filePath[kPathSize] = {};
    char m_headerPath[kPathSize] = {};

    int64_t m_bytesRemaining = 0; // of the source, not yet parsed
    XferSyntax m_srcSyntax;
    XferSyntax m_dstSyntax;
    int32_t m_rescaleState = -1; // -1: Rescale Intercept and Slope not read yet
    DWORD m_frameLoadingSwitch = 0;
    uint64_t m_totalPixelBytes = 0; // frame bytes x frames loaded
    uint64_t m_frameBytes = 0;      // rows x columns x samples x bytes per sample
    // The image as this dataset holds it: taken from the elements when the image attributes are cached,
    // kept in step by SetDataOfTag, and turned with the stored frames (a quarter turn swaps rows and
    // columns), so the pipeline sizes and prepares frames from it. frames is the count in the file.
    ImageDescription m_image;
    // Its attributes under the names the pipeline uses; each reads and writes m_image.
    WORD& m_rows = m_image.rows;
    WORD& m_columns = m_image.columns;
    WORD& m_samplesPerPixel = m_image.samples;
    WORD& m_pixelRepresentation = m_image.representation;
    PhotometricCode& m_photometric = m_image.photometric;
    uint32_t& m_framesInFile = m_image.frames;
    // Bytes per sample of the Bits Allocated the dataset accepted (see AcceptedSampleBytes), and the frames
    // it holds (1 when only the first frame is read): the sizes of what is loaded, not of the image.
    WORD m_bytesPerSample = 0;
    DWORD m_framesLoaded = 0;
    int32_t m_framesFromPixels = 0; // the frames the pixel data hold, when Number of Frames cannot tell
    // Native Pixel Data longer than the stated frames (past an odd length's pad), or holding fewer whole frames
    // than stated: the image shows what it holds with an alert on its overlay.
    bool m_pixelDataMisfit = false;
    // The length of the Pixel Data element a header read stopped at (IOD::kUndefinedLength when
    // encapsulated); 0 when none was seen.
    uint64_t m_pixelLengthAhead = 0;
    uint64_t m_pixelsPerFrame = 0;
    int32_t m_fileWindowWidth = kUnset;
    int32_t m_fileWindowCenter = kUnset;
    double m_fileWindowCenterValue = kUnset;
    double m_fileWindowWidthValue = kUnset;
    // The file gives a window that cannot be shown (no width, or no number): the image's own is shown, and
    // its overlay says so.
    bool m_fileWindowUnusable = false;
    double m_rescaleIntercept = 0.0;
    double m_rescaleSlope = 1.0;
    int32_t m_windowCount = 0;
    std::vector<double> m_windowCenters; // windows 2 to window count
    std::vector<double> m_windowWidths;
    struct AcquisitionContextListFree {
        void operator()(AcquisitionContext* first) const; // iteratively, however long the list
    };
    std::unique_ptr<AcquisitionContext, AcquisitionContextListFree> m_acquisitionContext;

    BYTE m_fujiTest = 255; // 255: not tested yet
    int32_t m_fujiFilterPending = 0;
    int32_t m_fujiFilterState = 0;
    WORD m_storedLimits[2] = {0, 0};
    int32_t m_framesOnDemandState = -1;
    int32_t m_currentFrameIndex = 0;
    int32_t m_currentFrameCount = 0;
    FragmentTable m_frameTable;      // encapsulated frames loaded on demand: their fragments in the file
    DWORD m_firstFramePosition = 0;  // native frames loaded on demand: the first pixel byte in the file
    std::vector<BYTE> m_frameLoaded; // one flag per frame
    std::vector<MaskSubtractionEntry> m_maskEntries;
    BYTE m_maskRead = 0;
    BYTE m_maskActive = 0;
    // The polygon vertices of the pixel state's shutter.
    using ShutterVertex = ::ShutterVertex;
    BYTE m_compressionSetting = kDefaultCompressionSetting; // CompressionSetting
    int32_t m_processedMark = 1;
    int32_t m_printMark = 0;
    // The right to see a VIP patient's name: with it the overlay shows the name in full, without it cut to
    // the initials. Granted until a host takes it away, so a host that never sets it shows full names.
    int32_t m_vipRight = 1;
    int32_t m_reducedCompanion = 0; // read from the half-size ".std" companion
    int32_t m_incompleteElement = 0;
    UIDString m_sopClassUID;
    UIDString m_sopInstanceUID;
    DWORD m_fileLength = 0;
    int32_t m_storedFramesConverted = 0;
    int32_t m_highBitOffset = 0;

    // ---- image geometry and overlay texts, built by the pixel pipeline
    CImageOrientation m_imagePlane;
    // Orientation letters of the edges of the unturned view, "[RAF]" at most; empty until built.
    char m_labelLeft[6] = {};
    char m_labelRight[6] = {};
    char m_labelTop[6] = {};
    char m_labelBottom[6] = {};

    AnnotationTextBlock m_annotationTexts = {};

    // ---- transfer-syntax conversion (the steps are the pixel pipeline's). The codes of m_conversionState
    // are in dicomlib/ConversionState.h; every encode and decode runs under the codec lock
    // sl_jpeg_compression.
    // Where the Pixel Data stands between the source syntax and the destination chosen (ConversionState).
    int32_t GetConversionState() const { return m_conversionState; }
    // The pixel pipeline's conversion steps record where they left the Pixel Data.
    void SetConversionState(int32_t state) { m_conversionState = state; }
    // Takes on the conversion of `other` as this dataset's own: both syntaxes, the conversion state and the
    // attributes kept for the code streams and the native bytes. A conversion run on a scratch copy starts
    // and ends this way.
    void TakeConversionOf(const DcmData& other);

    // The attributes that describe pixel bytes (colour model, samples, planes, bit depths), kept where a
    // codec rewrites them for another form of the same pixels: at the first decode of encapsulated data,
    // so that each later decode (the next frame on demand) starts from the file's values again; and before
    // an encode, so that the native bytes kept beside the fragments are described again when the element
    // is given back.
    struct KeptImageAttributes {
        BYTE kept = 0;
        UIDString instance;    // SOP Instance UID of the image they belong to
        UIDString photometric; // (0028,0004)
        WORD words[5] = {};    // (0028,0002), (0028,0006), (0028,0100), (0028,0101), (0028,0102)
        BYTE present[6] = {};  // photometric, then each word
    };
    KeptImageAttributes m_encodedAttributes;
    KeptImageAttributes m_nativeAttributes;

    // ---- writing a Part 10 file and rewriting image files (defined in DcmDataWrite.cpp and
    // DcmDataRewrite.cpp)
    // Serialises the dataset into `buffer` in the destination syntax: with the preamble and the meta group
    // (explicit VR little endian) when withMeta is set; with every group length made to match what is
    // written when updateGroupLengths is set. Sequences and items get defined lengths; Pixel Data is
    // written by the conversion (CompressPixelData for an encapsulated destination, DecompressPixelData for
    // encapsulated data bound for a native one, decoded before the first element). False (logged) when no
    // destination syntax is chosen, the dataset does not hold its whole file, a decode or an encode fails
    // or an element cannot be written; the buffer then holds part of the stream.
    bool WriteDicomFile(Buffer& buffer, bool withMeta, bool updateGroupLengths);
    // One top-level element: header in the destination syntax, then the value.
    bool WriteElt(Buffer& buffer, IOD* element);
    // Chooses the destination syntax of a write: ChangeTransferSyntax, so native data is encoded and other
    // code streams transcoded here, and the source's own syntax writes the stored fragments back as they
    // are. Encapsulated data bound for a native syntax is decoded by WriteDicomFile. False (logged, nothing
    // changed) for a syntax the system cannot write or a conversion that fails.
    bool SetWriteSyntax(const char* uid);
    // RT and SR objects, which hold no image, are only written in implicit or explicit VR little endian.
    bool IsNonImageObject() const;
    // The syntax a write in `uid` uses: for those objects implicit VR little endian unless `uid` is one of
    // the two; else `uid` (null reads as empty).
    XferSyntax WriteSyntaxFor(const char* uid) const;
    // The Display Shutter elements of this dataset in memory, in image columns and rows, and the shutter
    // description with them; the elements of another shape are removed. The rectangle is put in order and
    // held within the image; the circle needs a positive radius and the polygon 3 points at least (nothing
    // changes otherwise). Circle centre and vertices are written as (row, column) pairs.
    bool AddRectangularShutterToDcmData(const ImageRect& rect);
    bool AddCircularShutter(LONG radius, LONG x, LONG y);
    bool AddPolygonalShutter(int count, const ImagePoint* points);
    // The rewrites. A shutter given in view coordinates under the view's orientation letters is set on this
    // dataset and written into its file, and, for a dataset read from the half-size ".std" companion, into
    // the full-size file too with doubled coordinates. Both files are rewritten or neither: a failure leaves
    // every file as it was. True on success.
    bool SaveValuesOfRectangularShutterInFile(const ImageRect& rect, const char* orientation);
    bool SaveValuesOfCircularShutterInFile(LONG radius, LONG x, LONG y, const char* orientation);
    bool SaveValuesOfPolygonalShutterInFile(int count, const ImagePoint* points, const char* orientation);
    // Removes the shutter elements from this dataset and from the same files.
    bool DisableShutting();
    // Makes the replacement of the files the shutter and calibration rewrites run through; null: a
    // FileRewrite. A test gives one whose file operations fail at a chosen step.
    std::function<std::unique_ptr<FileRewrite>()> m_shutterRewrite;
    // Reads the file into this dataset (emptied first), sets Pixel Spacing to the row then the column
    // spacing and rewrites the file: 1, or 0 when it cannot be read or rewritten, for a spacing that is not
    // a positive number, and for a VL Photographic image, whose calibration is not stored there.
    int Calibrate(const char* path, double rowSpacing, double columnSpacing);

    // Bytes of the file that the element list does not hold: 0 when it holds the whole file, the bytes
    // after the last element that could be read, or -1 when the read stopped early (header only, first
    // frame). The writer refuses a dataset that does not hold its whole file.
    int64_t m_unreadBytes = 0;

private:
    // Tests reach the state below directly to set up the cases the members guard against.
    friend struct DcmDataTestAccess;

    EltChain m_elts;
    int32_t m_conversionState = 0; // ConversionState; 0: no destination syntax chosen
    CFrameBufferList m_rawFrames;  // frames as read or decoded
    // The dataset's pixel state (see GetPixels); mutable so that a const dataset made before the pipeline's
    // hook table was installed still gets one at its first read.
    mutable std::unique_ptr<DatasetPixels> m_pixels;

    // The parse after the meta group: elements until Pixel Data (and after it when every frame is read),
    // then the cached attributes.
    bool ReadDataset(ByteSource& cursor, bool firstFrameOnly);
    void ReadTrailingElements(ByteSource& cursor, ReadContext& context);
    int LoadFirstFrameFromMemory(const char* path);
    // False, logged, for a transfer syntax whose pixel data this system cannot decode.
    bool IsReadableSyntax() const;
    bool IsPixelDataAhead(ByteSource& cursor) const;
    // Without the pixel pipeline: native pixels to a native syntax, nothing encoded or decoded.
    bool ChooseNativeWriteSyntax(const char* uid);

    DatasetPixels* MakePixels() const;
    void ResetDisplayState();
    // Writes `value` into (gggg,0000) when the element exists (or when create is set).
    bool SetGroupLength(WORD group, DWORD value, bool create);
};

// Replaces the dataset `data` points to (emptied and deleted) with a new one holding the header of the file
// (DcmData::ReadDicomHeader); true on success, with the path kept as the dataset's file path. The new
// dataset stays with the caller even when the read failed.
bool LoadDicomFile(const char* path, DcmData*& data, cFMM* file, ProgressCallback callback, void* datum);
