#pragma once
// The pixel pipeline's steps on a dataset: the load entry and frames on demand, the preparation of stored
// frames, the modality rescale and Fuji CR processing, the image geometry, the overlay texts and the
// transfer-syntax conversion. They read and write the dataset's fields and its pixel state (PixelsOf); the
// dataset library reaches the few it needs through its hook table (dicomlib/DcmDataPixelHooks.h).
#include <cstdint>

#include "dicomlib/CFrameBufferList.h"
#include "dicomlib/CImageOrientation.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/MaskSubtractionEntry.h"
#include "dicomlib/OrientationState.h"
#include "dicomlib/ProgressCallback.h"
#include "platform/mfc/CString.h"
#include "platform/win32/wintypes.h"

struct ModalityLut;

class Buffer;
class CDC;
class CMemory;
class IOD;
class cFMM;

// ---- stored frames (DcmDataFrames.cpp)
// Frees every stored frame but frame n (from 1) and, when frame n is subtracted, its single mask frame.
// Every frame keeps its number; a freed frame counts as not loaded, so a frame-by-frame load reads it
// again. Returns 1.
int ReleaseFramesExcept(DcmData& data, int frameNumber);

// ---- image preparation, the load entry and frames on demand (DcmDataLoad.cpp, DcmDataPrepare.cpp,
// DcmDataPalette.cpp, DcmDataMask.cpp and DcmDataFrameLoading.cpp)
// Reads the file into the dataset, emptied first, and prepares every frame for display; the callback
// gets 10, 50, 75 and 90. Stored frame 1, or null: a file that cannot be read, whose pixels cannot be
// taken or whose kind is refused (logged) leaves the dataset empty; a later step leaves it as it got.
BYTE* LoadForDisplay(DcmData& data, const char* path, int inMemory, ProgressCallback callback, void* datum);
// `frames` raw frames from position 0 of `raw` into stored positions start / P to end / P - 1 (P pixels
// per frame) by the photometric interpretation: monochrome through the rescale, palette colour expanded,
// colour made pixel-interleaved 8-bit RGB. False when the sizes disagree or the kind cannot be prepared.
bool PrepareStoredFrames(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end,
                         uint32_t frames);
// Palette colour raw frames through the palette into RGB stored frames from stored position `first`, each
// index held within its table: 1, or 0 when a table is missing (logged) or a frame cannot be reserved.
int ExpandPalette(DcmData& data, const CFrameBufferList& raw, int first, uint32_t frames);
// Colour raw frames stored plane by plane into RGB stored frames from stored position `first`: 1, or 0
// when the raw list is empty, the image has not 3 samples or a frame cannot be reserved.
int InterleavePlanes(DcmData& data, const CFrameBufferList& raw, int first, uint32_t frames);
// The mask subtraction entries from the Mask Subtraction Sequence, every frame number checked against the
// frames; 1, or 0 when the table cannot be allocated.
int ReadMaskSubtraction(DcmData& data);
// The entry of frame n (from 1) when it is shown subtracted: several frames, subtraction on, the frame's
// entry enabled and naming one mask (number not 0); else null. The window, the loaders and the exports
// all ask this, so a mask frame is loaded exactly when the window will subtract it.
const MaskSubtractionEntry* GetSubtractionEntry(const DcmData& data, int frameNumber);
// Makes the dataset, whose header was read from the open `file` (LoadDicomFile), ready to load its
// frames one by one: the Pixel Data header, the frame table of encapsulated data, the loaded flags. The
// file stays the caller's; it is closed (not deleted) when it fails. False (logged) when it cannot be.
bool PrepareFrameLoading(DcmData& data, cFMM* file, ProgressCallback callback, void* datum);
// Loads frame n (from 1) from `file` into stored position n - 1: 1 loaded or already there, 0 refused or
// failed (the frame stays not loaded), 4 when the file could not give bytes it holds (the file is then
// closed; the caller releases it). The file is closed once every frame is loaded. The header reader
// leaves the file at Pixel Data, where the frames are found whatever atPixelData says.
int LoadFrame(DcmData& data, int frameNumber, cFMM* file, ProgressCallback callback, void* datum,
              int atPixelData);

// ---- modality rescale and Fuji CR processing (DcmDataRescale.cpp and
// DcmDataFuji.cpp)
// 1 when Rescale Intercept holds a number (Rescale Slope is then read too), else 0; the elements are read
// once, and the first conversion that applies the rescale leaves 0.
int32_t ReadRescale(DcmData& data);
// True when neither file window value is kUnset.
bool HasFileWindow(const DcmData& data);
// 1 with `lut` filled when the Modality LUT Sequence holds a descriptor and at least the LUT Data it
// describes, else 0.
int GetModalityLut(const DcmData& data, ModalityLut& lut);
// Monochrome raw frames (read from position 0 of `raw`) into signed 16-bit bottom-up stored frames at
// positions start / P to end / P - 1 (P = rows x columns), applying the modality transformation; the
// first conversion of the dataset sets the default window and runs the Fuji CR processing. 1, or 0 when
// the sizes do not fit, the raw frames are missing or a stored frame cannot be reserved.
int ConvertFramesU16(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end);
int ConvertFramesS16(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end);
int ConvertFramesU8(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end);
int ConvertFramesS8(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end);
// The first conversion's step: the default window from the converted range (centre its middle, rounded
// down, width its extent), the file window filled when the file gives none, then the Fuji CR processing.
void DeriveDefaultWindow(DcmData& data, int32_t minimum, int32_t maximum);
// A whole load whose frames are converted in several calls, a few frames each: between the two, the
// conversions widen one range instead of deriving a window, and the high-bit test reads the first frame
// only; the end derives the window from every frame's range when `converted` (the load went through), as
// one conversion of all the frames would.
void BeginConversionInParts(DcmData& data);
void EndConversionInParts(DcmData& data, bool converted);
// 1 for a Fuji computed radiograph (cached); clears m_processedMark when it is not post-processed.
int IsFujiCR(DcmData& data);
// The filter configured for this image over the stored range [minimum, maximum]; 1 when done or nothing
// to do, 0 for an unknown setting.
int ApplyFujiFilter(DcmData& data, int32_t maximum, int32_t minimum);
// Filter every stored frame in place and set the window to 95 % of the filtered range; always 1. A range
// of zero width leaves the frames and the window alone.
int FujiLogFilter(DcmData& data, int32_t maximum, int32_t minimum);
int FujiLutFilter(DcmData& data, int32_t maximum, int32_t minimum, const BYTE (&curve)[256]);

// ---- image geometry (DcmDataGeometry.cpp)
// Spacing in mm: which 0 the row spacing (first value), 1 the column spacing (second value). 1.0 when
// no positive spacing can be read.
double GetPixelSpacing(const DcmData& data, int which);
bool HasPixelSpacing(const DcmData& data);
double GetPhysicalWidth(const DcmData& data);  // column spacing x columns
double GetPhysicalHeight(const DcmData& data); // row spacing x rows
int GetScaleBarStepHorizontal(const DcmData& data);
int GetScaleBarStepVertical(const DcmData& data);
// Slice Location and Slice Thickness, 0 when absent; true when Slice Location is present.
bool GetSliceLocationAndThickness(const DcmData& data, float& location, float& thickness);
// Image Position (Patient); 1 when all three values were read (the outputs are left alone otherwise).
int GetImagePosition(const DcmData& data, double& x, double& y, double& z);
// Image Orientation (Patient); 1 when all six values were read.
int GetImageOrientation(const DcmData& data, double rowDirection[3], double columnDirection[3]);
// Fills the orientation letters from Image Orientation (Patient); always 1.
int BuildOrientationLabels(DcmData& data);
// A point or rectangle of a view shown under an OrientationState, back in image columns and rows.
ImagePoint MapPointToOrientation(const DcmData& data, LONG x, LONG y, const char* orientation);
ImageRect MapRectToOrientation(const DcmData& data, const ImageRect& rect, const char* orientation);
// The plane of the dataset's image: 1 and valid when the dataset has a Frame of Reference UID, a readable
// position and orientation, and they span a plane; else 0 and not valid.
int SetPlaneFromDataset(CImageOrientation& plane, const DcmData* dataset);

// ---- overlay texts (DcmDataAnnotations.cpp and DcmDataBurn.cpp)
// Formats the overlay texts of the dataset into m_annotationTexts (fields of absent elements stay
// empty) and builds the orientation letters; true.
bool BuildAnnotationTexts(DcmData& data);
// The acquisition lines of CT, MR and XA images; true.
bool SetCtAnnotationTexts(DcmData& data);
bool SetMrAnnotationTexts(DcmData& data);
bool SetXaAnnotationTexts(DcmData& data);
// Every element's IOD::Dump followed by CR LF; with hideName the value of Patient's Name reads
// "********". True.
bool DumpElementsText(const DcmData& data, CString& out, bool hideName);
// Burns the overlay texts of `dataset` (`data` when null) into `pixels`, rows of width x bytesPerPixel
// bytes (1 to 4) in DIB order (bottom row first), pixelBytes long at least. Mode 2 draws the texts with
// the window values centre and width; other modes change nothing. 1 on success or without a DC, 0 when
// the arguments do not describe the buffer or drawing fails.
int BurnAnnotations(DcmData& data, CDC* dc, int mode, int width, int height, int bytesPerPixel, BYTE* pixels,
                    uint64_t pixelBytes, DcmData* dataset, int centre, int windowWidth, int printIndex);

// ---- transfer-syntax conversion (DcmDataConversion.cpp, DcmDataPixelWrite.cpp
// and DcmDataSamplePreparation.cpp). The codes of m_conversionState are in
// dicomlib/ConversionState.h; every encode and decode runs under the codec lock sl_jpeg_compression.
// Chooses the destination syntax and does what cannot wait: native to native (an earlier encode undone),
// encapsulated to native (decoded later, on demand), native to encapsulated (encoded now), to another
// encapsulated syntax (transcoded now; the new fragments then are the stored data and the source syntax).
// RT and SR objects only go to implicit or explicit VR little endian. False (logged) for a syntax the
// system cannot write or a conversion that fails; the dataset is then left as it was.
bool ChangeTransferSyntax(DcmData& data, const char* uid);
// 1 when the native pixel data is encoded to the destination syntax (now or before), else 0 (logged).
int Compress(DcmData& data);
// 1 when the encapsulated pixel data (frame by frame, the current frame's) is decoded into the converted
// store, else 0 (logged): any frame that fails fails the call. RLE is refused.
int Decompress(DcmData& data);
// The Pixel Data element brought to the destination: fragments of the same syntax re-wrapped into the
// converted store, transcoded, or native data encoded. 1 or 0 (logged).
int ConvertPixelData(DcmData& data, IOD* element);
// The native bytes of the Pixel Data element in its converted store: decoded, or copied (OW swapped for a
// big-endian destination). 1 or 0 (logged).
int PrepareNativePixels(DcmData& data, IOD* element);
// The store of the native pixel bytes: the stored store of native data; for encapsulated data the
// converted store, decoded to explicit VR little endian. Null (logged) when a step fails. The store
// belongs to the Pixel Data element.
CMemory* GetNativePixelMemory(DcmData& data);
// The writer's Pixel Data value, appended once the writer has written the tag (in explicit VR also the
// VR, OB for an encapsulated destination, and its two reserved bytes). CompressPixelData, for an
// encapsulated destination: the undefined length, the offset table and fragment items, the sequence
// delimiter. DecompressPixelData, for a native destination: the 32-bit length and the decoded bytes of
// encapsulated data, or only the bytes of native data (the writer has written its length). Values in the
// destination's byte order. 1 or 0 (logged).
int CompressPixelData(DcmData& data, Buffer& buffer, IOD* element);
int DecompressPixelData(DcmData& data, Buffer& buffer, IOD* element);
// Sample preparation before encoding, each on the native bytes, 1 or 0: 16-bit samples of at most 8
// stored bits packed to 8 bits; signed samples raised to unsigned, the rescale following; samples scaled
// to 12 bits, the rescale following; the native element given back after an encode.
int PackSamplesTo8Bits(DcmData& data);
int ShiftSignedSamples(DcmData& data);
int ScaleSamplesTo12Bits(DcmData& data);
int RestoreNativePixelElement(DcmData& data);
