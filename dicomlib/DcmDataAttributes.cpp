// DcmData: values set in code and the attributes kept in step, the photometric code, the image attributes
// cached after a read, group lengths and the acquisition context.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/ImageDescription.h"
#include "dicomlib/ItemTags.h"
#include "dicomlib/NumberText.h"

namespace {

// The whole UID must be equal to count as a dose grid; this one match decides whether
// AcceptedSampleBytes may accept the wider dose samples.
const char kRtDoseStorage[] = "1.2.840.10008.5.1.4.1.1.481.2";
const char kVlPhotographicStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.4";

// Bytes of a value a caller hands over: a zero-terminated text for kTextLength, else `length` bytes.
bool ValueSpan(const void* value, int32_t length, const BYTE*& bytes, std::size_t& n) {
    // A null pointer is refused even with a length of 0. An empty value has to come as a non-null
    // pointer with length 0, or as an empty text.
    if (!value)
        return false;
    bytes = static_cast<const BYTE*>(value);
    if (length == DcmData::kTextLength) {
        n = std::strlen(static_cast<const char*>(value));
        return true;
    }
    // kTextLength is tested before this, so a negative length that gets here is a caller's mistake
    // and must not reach the cast to size_t, where it would become a huge count.
    if (length < 0)
        return false;
    n = static_cast<std::size_t>(length);
    return true;
}

// The low byte comes first, whatever the host: bytes 00 02 give 0x0200, or 512. A single byte
// gives its own value and an empty value gives 0, so callers need no length check of their own.
WORD FirstWordOf(const BYTE* bytes, std::size_t n) {
    if (n >= 2)
        return static_cast<WORD>(bytes[0] | bytes[1] << 8);
    return n == 1 ? bytes[0] : 0;
}

// A text of at most n bytes that need not be terminated, as a terminated copy cut to the buffer.
void CopyBounded(const BYTE* bytes, std::size_t n, char* out, std::size_t outSize) {
    // The test on k + 1 keeps one place for the terminator, so outSize must be at least 1. A
    // buffer of 17 takes 16 characters, and a zero byte in the value ends the copy early.
    std::size_t k = 0;
    while (k < n && k + 1 < outSize && bytes[k])
        out[k] = static_cast<char>(bytes[k]), ++k;
    out[k] = '\0';
}

// Casting a double outside the range of int32_t is undefined in C++, so NaN becomes 0 and values
// beyond the limits are clamped before the cast. The cast itself cuts towards zero: 40.9 gives 40
// and -0.5 gives 0.
int32_t ToInt32(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The cast to unsigned char is needed because tolower is undefined for negative arguments, which
// accented characters give where char is signed.
void LowerCase(char* text) {
    for (; *text; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

} // namespace

namespace dcmtext {

// US and SS elements answer from their typed slot, other VRs from their first two value bytes, low
// byte first. A signed value comes back as its bit pattern, so -1 is returned as 65535 and the
// caller has to know the sign. When false is returned, out is left untouched.
bool FirstWord(const IOD* elt, WORD& out) {
    if (!elt)
        return false;
    if (elt->m_vr == VR_US || elt->m_vr == VR_SS) {
        if (elt->m_length < 2 || elt->m_length == IOD::kUndefinedLength)
            return false;
        out = elt->m_vr == VR_US ? elt->m_us : static_cast<WORD>(elt->m_ss);
        return true;
    }
    if (!elt->m_value || elt->m_length < 2 || elt->m_length == IOD::kUndefinedLength)
        return false;
    out = FirstWordOf(elt->m_value.get(), 2);
    return true;
}

// Finds one value of a backslash-separated text, counting from 0. In "40\400", index 1 gives "400"
// and index 2 gives false. An empty value between or after separators still counts: "40\" at index
// 1 gives true with an empty text. The output is terminated even on failure, provided there is a
// buffer.
bool NthValue(const IOD* elt, int index, char* out, std::size_t outSize) {
    if (out && outSize)
        out[0] = '\0';
    if (!elt || !out || outSize == 0 || index < 0 || !elt->m_value || elt->m_length == 0 ||
        elt->m_length == IOD::kUndefinedLength)
        return false;
    const BYTE* v = elt->m_value.get();
    // The scan is held to the smaller of length and capacity, so a length larger than the buffer
    // held does not lead it past the end.
    const uint64_t n = std::min<uint64_t>(elt->m_length, elt->m_valueCapacity);
    uint64_t start = 0;
    for (int k = 0; k < index; ++k) {
        while (start < n && v[start] != '\\')
            ++start;
        if (start >= n)
            return false;
        ++start;
    }
    uint64_t end = start;
    while (end < n && v[end] != '\\')
        ++end;
    CopyBounded(v + start, end - start, out, outSize);
    return true;
}

// The output is terminated before the element is looked at, so a caller that ignores the result
// still gets an empty text when the element is absent. A held value of length 0 is a success with
// an empty text.
bool CopyText(const IOD* elt, char* out, std::size_t outSize) {
    if (!out || outSize == 0)
        return false;
    out[0] = '\0';
    if (!elt || !elt->m_value || elt->m_length == IOD::kUndefinedLength)
        return false;
    CopyBounded(elt->m_value.get(), std::min<uint64_t>(elt->m_length, elt->m_valueCapacity), out, outSize);
    return true;
}

} // namespace dcmtext

// Matching is by prefix on an upper-cased copy of at most 16 characters, so "monochrome2 " with
// its padding blank is still recognised, while a leading blank gives PHOTOMETRIC_UNKNOWN. The
// longest prefix below has 14 characters, so the cut loses nothing; a longer new name would need a
// larger buffer.
PhotometricCode DcmData::PhotometricCodeFromText(const char* text) {
    if (!text)
        return PHOTOMETRIC_UNKNOWN;
    char t[17] = {};
    for (int i = 0; i < 16 && text[i]; ++i)
        t[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    auto starts = [&t](const char* prefix) { return std::strncmp(t, prefix, std::strlen(prefix)) == 0; };
    switch (t[0]) {
    case 'A':
        return starts("ARGB") ? PHOTOMETRIC_ARGB : PHOTOMETRIC_UNKNOWN;
    case 'C':
        return starts("CMYK") ? PHOTOMETRIC_CMYK : PHOTOMETRIC_UNKNOWN;
    case 'H':
        return starts("HSV") ? PHOTOMETRIC_HSV : PHOTOMETRIC_UNKNOWN;
    case 'M':
        if (starts("MONOCHROME2"))
            return PHOTOMETRIC_MONOCHROME2;
        return starts("MONOCHROME1") ? PHOTOMETRIC_MONOCHROME1 : PHOTOMETRIC_UNKNOWN;
    case 'P':
        return starts("PALETTE COLOR") ? PHOTOMETRIC_PALETTE_COLOR : PHOTOMETRIC_UNKNOWN;
    case 'R':
        return starts("RGB") ? PHOTOMETRIC_RGB : PHOTOMETRIC_UNKNOWN;
    case 'Y':
        // "YBR_FULL" first: YBR_FULL_422 data reaches the pipeline decoded to full YBR by the codecs.
        if (starts("YBR_FULL"))
            return PHOTOMETRIC_YBR_FULL;
        if (starts("YBR_FULL422"))
            return PHOTOMETRIC_YBR_FULL422;
        if (starts("YBR_PARTIAL422"))
            return PHOTOMETRIC_YBR_PARTIAL422;
        if (starts("YBR_RCT"))
            return PHOTOMETRIC_YBR_RCT;
        return starts("YBR_ICT") ? PHOTOMETRIC_YBR_ICT : PHOTOMETRIC_UNKNOWN;
    default:
        return PHOTOMETRIC_UNKNOWN;
    }
}

// Answers from the cached UID, not from the element, so it holds once CacheImageAttributes or
// SetDataOfTag has filled m_sopClassUID.
bool DcmData::IsRtDoseImage() const {
    return std::strcmp(m_sopClassUID.GetText(), kRtDoseStorage) == 0;
}

// Reads the element itself rather than m_image.photometric, which CacheImageAttributes leaves at
// the former kind until the new sizes are accepted.
PhotometricCode DcmData::GetPhotometricCode() const {
    char text[17];
    if (!dcmtext::CopyText(FindElt(tags::kPhotometricInterpretation), text, sizeof text))
        return PHOTOMETRIC_UNKNOWN;
    return PhotometricCodeFromText(text);
}

// Works from m_image, m_bytesPerSample and m_framesLoaded, which must be set first. With 512 rows,
// 512 columns, 1 sample of 2 bytes and 10 frames, it gives 262144 pixels, 524288 bytes a frame and
// 5242880 bytes in all. A frame count of 0 gives a total of 0 and is no failure.
bool DcmData::ComputeFrameSizes() {
    uint64_t pixels = uint64_t{m_image.rows} * m_image.columns, frame = 0, total = 0;
    if (__builtin_mul_overflow(pixels, uint64_t{m_image.samples}, &frame) ||
        __builtin_mul_overflow(frame, uint64_t{m_bytesPerSample}, &frame) ||
        __builtin_mul_overflow(frame, uint64_t{m_framesLoaded}, &total)) {
        // On overflow all three sizes go to 0 together, so that no stale size stays beside a new
        // one.
        m_pixelsPerFrame = m_frameBytes = m_totalPixelBytes = 0;
        return false;
    }
    m_pixelsPerFrame = pixels;
    m_frameBytes = frame;
    m_totalPixelBytes = total;
    return true;
}

// Needs m_image.photometric and the results of ComputeFrameSizes. Raw frames have the size of the
// file's frames, but stored frames may be larger, because their samples can be held in another
// form.
void DcmData::SizeFrameLists() {
    const auto frame = static_cast<int64_t>(m_frameBytes);
    DatasetPixels* pixels = GetPixels();
    switch (m_image.photometric) {
    case PHOTOMETRIC_PALETTE_COLOR:
        m_rawFrames.SetBlockSize(frame);
        // A palette frame is stored with three bytes a pixel: 512 by 512 indices take 786432
        // bytes, whatever the width of an index.
        if (pixels)
            pixels->SizeStoredFrames(static_cast<int64_t>(m_pixelsPerFrame * 3));
        break;
    case PHOTOMETRIC_MONOCHROME1:
    case PHOTOMETRIC_MONOCHROME2:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YBR_FULL:
    case PHOTOMETRIC_YBR_RCT:
    case PHOTOMETRIC_YBR_ICT:
        // The stored size doubles only when one sample of one byte makes a pixel: a 512 by 512
        // frame of 262144 raw bytes then takes 524288. RGB with one-byte samples has a product of
        // 3 and keeps the raw size.
        m_rawFrames.SetBlockSize(frame);
        // One-byte single samples are stored as 16-bit samples.
        if (pixels)
            pixels->SizeStoredFrames(uint32_t{m_image.samples} * m_bytesPerSample == 1 ? 2 * frame : frame);
        break;
    // The remaining kinds, such as CMYK or an unknown one, leave both lists at the size they had.
    default:
        break;
    }
}

// Sets a value in two places: first the cached members that depend on the tag, then the element,
// which is created if absent. Binary values are expected low byte first. An exception, such as a
// failed allocation, is logged and returned as false.
bool DcmData::SetDataOfTag(const void* value, WORD group, WORD element, int32_t length) try {
    const BYTE* bytes = nullptr;
    std::size_t n = 0;
    if (!ValueSpan(value, length, bytes, n))
        return false;
    const WORD word = FirstWordOf(bytes, n);

    // The switch compares element numbers alone, so a case added here must belong to the same
    // group as kRows.
    if (group == tags::kRows.group) {
        switch (element) {
        case tags::kSamplesPerPixel.element:
            m_image.samples = word;
            m_image.hasSamples = true;
            break;
        case tags::kPlanarConfiguration.element:
            m_image.planar = word;
            break;
        case tags::kRows.element:
            m_image.rows = word;
            m_image.hasRows = true;
            break;
        case tags::kColumns.element:
            m_image.columns = word;
            m_image.hasColumns = true;
            break;
        case tags::kPhotometricInterpretation.element: {
            char text[17];
            CopyBounded(bytes, n, text, sizeof text);
            m_image.photometric = PhotometricCodeFromText(text);
            break;
        }
        case tags::kNumberOfFrames.element: {
            // Read by the readers' one rule; the count the pixel data gave no longer stands.
            std::string_view text(reinterpret_cast<const char*>(bytes), n);
            // Cutting at the first zero byte keeps padding from spoiling the number: "12" followed
            // by a zero is read as 12.
            text = text.substr(0, text.find('\0'));
            int32_t frames = 0;
            // A text that is no whole integer, or a negative one, counts as 0 frames, which makes
            // the total size 0 as well.
            if (!numtext::ReadWholeInt(text, frames) || frames < 0)
                frames = 0;
            m_framesLoaded = static_cast<DWORD>(frames);
            m_framesFromPixels = 0;
            m_pixelDataMisfit = false;
            break;
        }
        case tags::kBitsAllocated.element: {
            // Only what the pixel pipeline works on is set here: the 32-bit samples of a dose grid are for
            // the readers alone.
            const uint32_t bytesPerSample = AcceptedSampleBytes(word, false);
            // This return comes before any change, so a refused width leaves the cached members
            // and the element as they were.
            if (bytesPerSample == 0)
                return false;
            m_bytesPerSample = static_cast<WORD>(bytesPerSample);
            m_image.bitsAllocated = word;
            m_image.hasBitsAllocated = true;
            break;
        }
        case tags::kBitsStored.element:
            m_image.bitsStored = word;
            m_image.hasBitsStored = true;
            break;
        case tags::kHighBit.element:
            m_image.highBit = word;
            m_image.hasHighBit = true;
            break;
        case tags::kPixelRepresentation.element: {
            m_image.representation = word;
            // The pixel-value elements take the VR of the new representation; their values are stored
            // again so that the typed slot matches it.
            const int32_t vr = word ? VR_SS : VR_US;
            for (const DicomTag& follower : tags::kPixelValueElements) {
                // Absent elements are not created, and one that already has the right VR is left
                // alone, so setting the same representation twice changes nothing.
                IOD* e = FindElt(follower);
                if (!e || e->m_vr == vr)
                    continue;
                std::vector<BYTE> raw;
                if (e->m_value && e->m_length != IOD::kUndefinedLength) {
                    // The bytes are worked on in a copy, so the element's own value stays whole
                    // until SetValueBytes is given the new one.
                    raw.assign(e->m_value.get(), e->m_value.get() + e->m_length);
                    // This test needs the old VR, so it must stay ahead of the change below.
                    // Big-endian words are turned to low byte first: 01 00 becomes 00 01, the
                    // order the typed-slot branch also produces.
                    if ((e->m_vr == VR_US || e->m_vr == VR_SS) &&
                        e->m_valueByteOrder == XferSyntax::BigEndian)
                        for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
                            std::swap(raw[i], raw[i + 1]);
                } else if (e->m_vr == VR_US || e->m_vr == VR_SS) {
                    // With no byte buffer, the value is rebuilt from the typed slot: -2 in an SS
                    // slot is 0xFFFE and gives the bytes FE FF.
                    WORD slot = e->m_vr == VR_US ? e->m_us : static_cast<WORD>(e->m_ss);
                    raw = {static_cast<BYTE>(slot & 0xFF), static_cast<BYTE>(slot >> 8)};
                }
                // The VR changes before the bytes are stored again, so that they are taken in
                // under the new type. An element without a value just changes its VR.
                e->m_vr = vr;
                if (!raw.empty())
                    e->SetValueBytes(raw.data(), static_cast<DWORD>(raw.size()));
            }
            break;
        }
        default:
            break;
        }
        // The sizes are recomputed after a change to this group's elements, and an overflow shows
        // as sizes of 0, not as a failure of the call. The frame lists are not resized here;
        // CacheImageAttributes does that through SizeFrameLists.
        ComputeFrameSizes();
    } else if (group == 0x0008 && element == 0x0016) {
        // Keeps the cached class in step, since IsRtDoseImage and ReadAcquisitionContext look at
        // it and not at the element.
        m_sopClassUID.Set(reinterpret_cast<const char*>(bytes), n);
    } else if (group == 0x0008 && element == 0x0018) {
        m_sopInstanceUID.Set(reinterpret_cast<const char*>(bytes), n);
    }

    IOD* elt = FindElt(group, element);
    if (!elt)
        elt = CreateElt(group, element);
    if (!elt)
        return false;
    // Text goes in without a length, so its terminator marks the end. For the other form,
    // ValueSpan has already ruled out a negative length, which makes the cast to DWORD below hold.
    if (length == kTextLength)
        return elt->SetValue(static_cast<const char*>(value));
    return elt->SetValueBytes(value, static_cast<DWORD>(length));
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans SetDataOfTag");
    return false;
}

ImageDescription DcmData::GetImageDescription() const {
    return ReadImageDescription(*this);
}

// The first window goes to the scalar members and further ones to the vectors, where entry i - 1
// holds window i. With centres "40\400" and widths "80\2000", the vectors hold one entry each, 400
// and 2000. The vectors are cleared first, so a second read leaves nothing of the former file.
void DcmData::ReadWindowValues() {
    m_windowCenters.clear();
    m_windowWidths.clear();
    m_fileWindowCenterValue = GetDoubleFromTag(tags::kWindowCenter);
    m_fileWindowWidthValue = GetDoubleFromTag(tags::kWindowWidth);
    // A window of no width, or of a centre or width that is no finite number, windows every sample to black
    // (or to nothing): the file has no window, and the one of the image's values is shown, as for a file that
    // gives none, with an alert among the overlay texts.
    m_fileWindowUnusable = false;
    if (m_fileWindowCenterValue != kUnset && m_fileWindowWidthValue != kUnset &&
        (!std::isfinite(m_fileWindowCenterValue) || !std::isfinite(m_fileWindowWidthValue) ||
         m_fileWindowWidthValue <= 0.0)) {
        gLogFile.LOG_fn_Write(
            "Window Center or Window Width not usable in the Dicom file: the window of the image's "
            "values is shown");
        // Both are unset together, so a centre is not left standing beside a refused width.
        m_fileWindowCenterValue = m_fileWindowWidthValue = kUnset;
        m_fileWindowUnusable = true;
    }
    // kUnset is carried over as it is, apart from the conversion, so that later tests for it still
    // hold. Other values lose their fraction: a centre of 40.5 is kept here as 40.
    m_fileWindowCenter = m_fileWindowCenterValue == kUnset ? kUnset : ToInt32(m_fileWindowCenterValue);
    m_fileWindowWidth = m_fileWindowWidthValue == kUnset ? kUnset : ToInt32(m_fileWindowWidthValue);
    // A window needs both halves, so the shorter list decides: three centres and two widths make
    // two windows.
    const uint32_t count =
        std::min(GetValueMultiplicity(tags::kWindowCenter), GetValueMultiplicity(tags::kWindowWidth));
    // Real files carry a handful of windows; a value of many thousands is cut rather than held twice over.
    m_windowCount = static_cast<int32_t>(std::min<uint32_t>(count, DcmData::kMaxWindows));
    if (m_windowCount <= 1)
        return;
    const IOD* centers = FindElt(tags::kWindowCenter);
    const IOD* widths = FindElt(tags::kWindowWidth);
    // The entries start as kUnset, and one whose text NthValue cannot find keeps that mark.
    m_windowCenters.resize(static_cast<std::size_t>(m_windowCount) - 1, kUnset);
    m_windowWidths.resize(static_cast<std::size_t>(m_windowCount) - 1, kUnset);
    char text[64];
    for (int32_t i = 1; i < m_windowCount; ++i) {
        if (dcmtext::NthValue(centers, i, text, sizeof text))
            m_windowCenters[i - 1] = numtext::ToDouble(text);
        if (dcmtext::NthValue(widths, i, text, sizeof text))
            m_windowWidths[i - 1] = numtext::ToDouble(text);
    }
}

// Fills the cached members from the elements just read. The order matters: the SOP class decides
// which sample widths are accepted, the width enters the frame sizes, and those sizes set up the
// frame lists. A refusal returns false at once, with the members set so far keeping their new
// values.
bool DcmData::CacheImageAttributes(bool firstFrameOnly) try {
    const IOD* sopClass = FindElt(tags::kSOPClassUID);
    const IOD* sopInstance = FindElt(tags::kSOPInstanceUID);
    // Both UIDs are checked and logged before the return, so a file lacking the two gets both
    // messages.
    if (!sopClass)
        gLogFile.LOG_fn_Write("SOP Class UID not found in the Dicom file");
    if (!sopInstance)
        gLogFile.LOG_fn_Write("SOP Instance UID not found in the Dicom file");
    if (!sopClass || !sopInstance)
        return false;
    char uid[UIDString::MaxLength + 1];
    dcmtext::CopyText(sopClass, uid, sizeof uid);
    m_sopClassUID.Set(uid);
    dcmtext::CopyText(sopInstance, uid, sizeof uid);
    m_sopInstanceUID.Set(uid);

    if (!ResolveFrameCount())
        return false;
    const ImageDescription image = GetImageDescription();
    // The held image becomes the file's; its photometric kind only once the sizes are accepted.
    const PhotometricCode heldKind = m_image.photometric;
    m_image = image;
    m_image.photometric = heldKind;
    const WORD bitsAllocated = image.bitsAllocated;
    // With firstFrameOnly the count is 1 whatever the file declares, so m_totalPixelBytes covers a
    // single frame.
    m_framesLoaded = firstFrameOnly ? 1 : image.frames;

    const uint32_t bytesPerSample =
        AcceptedSampleBytes(bitsAllocated, std::strcmp(m_sopClassUID.GetText(), kRtDoseStorage) == 0);
    if (bytesPerSample != 0) {
        m_bytesPerSample = static_cast<WORD>(bytesPerSample);
    } else {
        char line[80];
        std::snprintf(line, sizeof line, "Bits Allocated %u not supported in the Dicom file", bitsAllocated);
        gLogFile.LOG_fn_Write(line);
        return false;
    }
    // Stored bits outside the allocated ones would steer every sample mask and shift that follows.
    const ImageDescription::Fault fault = image.Check();
    if (fault == ImageDescription::kBitsStored || fault == ImageDescription::kHighBit) {
        gLogFile.LOG_fn_Write("Bits Stored or High Bit not consistent with Bits Allocated in the Dicom file");
        return false;
    }
    // Samples read at a width, in a layout or with a sign or scale they do not have make a wrong picture that
    // nothing tells from a right one: the image is refused instead.
    if (ImageDescription::IsUnshowable(fault)) {
        // One message for each fault IsUnshowable may report; the last branch takes whatever is
        // not named before it, so a new kind of fault needs its own branch to get the right text.
        char line[96];
        if (fault == ImageDescription::kBitsAllocated)
            std::snprintf(line, sizeof line, "Bits Allocated %u not supported in the Dicom file",
                          bitsAllocated);
        else if (fault == ImageDescription::kPlanar)
            std::snprintf(line, sizeof line, "Planar Configuration %u not supported in the Dicom file",
                          image.planar);
        else if (fault == ImageDescription::kRepresentation)
            std::snprintf(line, sizeof line, "Pixel Representation %u not supported in the Dicom file",
                          image.representation);
        else
            std::snprintf(line, sizeof line,
                          "Rescale Slope or Intercept not a finite number in the Dicom file");
        gLogFile.LOG_fn_Write(line);
        return false;
    }
    // Frame lists and pixel stores count in 32 bits: a frame they cannot hold fails the read here.
    if (fault == ImageDescription::kSize || !ComputeFrameSizes() || m_frameBytes > uint64_t{INT32_MAX} ||
        m_pixelsPerFrame * 3 > uint64_t{INT32_MAX}) {
        // The limit on three bytes a pixel applies to every photometric kind, since palette frames
        // are stored that way. A palette image of 30000 by 30000 one-byte indices has a frame of
        // 900000000 bytes, which fits, but would need 2700000000 when stored, which is above
        // 2147483647.
        gLogFile.LOG_fn_Write("frame size too large in the Dicom file");
        return false;
    }
    m_image.photometric = image.photometric;

    // Must follow the assignment of the photometric kind, which it switches on. The limits above
    // also cover the doubled frames of one-byte samples, as two bytes a pixel are fewer than
    // three.
    SizeFrameLists();

    ReadWindowValues();
    // The results of this call and the next are not looked at: an image whose context or group
    // lengths could not be completed is still accepted.
    ReadAcquisitionContext();
    UpdateGroupLengths();
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans CacheImageAttributes");
    return false;
}

// A group without a length element is a success when create is false, as group lengths are
// optional there. The value is written low byte first: 300 becomes 2C 01 00 00.
bool DcmData::SetGroupLength(WORD group, DWORD value, bool create) {
    IOD* elt = FindElt(group, 0x0000);
    if (!elt && !create)
        return true;
    // The VR is forced to UL before the four bytes are stored, whatever VR the element had.
    if (elt)
        elt->m_vr = VR_UL;
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return SetDataOfTag(bytes, group, 0x0000, 4);
}

// Relies on the elements of a group standing next to each other in the list. A group's length is
// the encoded size of its elements without the length element itself: two elements of 18 and 12
// bytes give 30. One failure makes the result false but does not stop the other groups.
bool DcmData::UpdateGroupLengths() try {
    // The sizes depend on the encoding, so the destination syntax decides once it has a VR mode,
    // and the source syntax until then.
    const XferSyntax& syntax = m_dstSyntax.GetVRMode() ? m_dstSyntax : m_srcSyntax;
    const bool explicitVR = syntax.GetVRMode() == XferSyntax::ExplicitVR;
    bool ok = true;
    IOD* e = m_elts.First();
    while (e && !e->IsPixelData()) {
        const WORD group = e->m_group;
        uint64_t sum = 0;
        bool hasLength = false;
        // This loop moves e on to the next group, which is why the continue below cannot repeat
        // the same one.
        for (; e && e->m_group == group && !e->IsPixelData(); e = e->m_next) {
            if (e->m_element == 0x0000)
                hasLength = true;
            else
                sum += e->EncodedSize(explicitVR);
        }
        // Groups below 0x0008 keep the length they have, and no length element is added to a group
        // that came without one.
        if (group < 0x0008 || group == 0x7FE0 || !hasLength)
            continue;
        if (sum > 0xFFFFFFFFu || !SetGroupLength(group, static_cast<DWORD>(sum), false))
            ok = false;
    }
    if (m_conversionState == 0)
        return ok;
    // Encapsulated pixel data has no single length to count from, so its group length is removed
    // rather than left with a former value.
    if (m_dstSyntax.IsEncapsulated()) {
        DeleteElt(tags::kPixelDataGroupLength);
    } else if (const IOD* pixels = FindPixelData(); pixels && pixels->m_length != IOD::kUndefinedLength) {
        // The header counts too: tag and length take 8 bytes in implicit VR, and explicit VR adds
        // 4 for the VR and its reserved bytes. Pixel data of 524288 bytes gives 524296 or 524300.
        uint64_t value = uint64_t{pixels->m_length} + 8 + (explicitVR ? 4 : 0);
        if (value > 0xFFFFFFFFu || !SetGroupLength(0x7FE0, static_cast<DWORD>(value), true))
            ok = false;
    }
    return ok;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans UpdateGroupLengths");
    return false;
}

namespace {

// The coded fields of one context item, searched through its elements and nested sequences in file order,
// each later occurrence replacing an earlier one as a scan of the item's bytes would.
void CollectContext(const IOD* first, AcquisitionContext& out, int depth) {
    // Bounds the recursion, so that a file with very deep nesting cannot use up the stack; what
    // lies deeper is passed over.
    if (depth > IOD::kMaxNestingDepth)
        return;
    for (const IOD* e = first; e; e = e->m_next) {
        if (e->m_vr == VR_SQ) {
            for (const IOD* item = e->m_children; item; item = item->m_next)
                CollectContext(item->m_children, out, depth + 1);
            continue;
        }
        if (e->m_group == tags::kCodeValue.group) {
            switch (e->m_element) {
            case tags::kCodeValue.element:
                dcmtext::CopyText(e, out.m_codeValue, sizeof out.m_codeValue);
                // Code value and code meaning are held in lower case, while scheme and version
                // stay as written. Comparisons with the first two must use lower-case text.
                LowerCase(out.m_codeValue);
                break;
            case tags::kCodingSchemeDesignator.element:
                dcmtext::CopyText(e, out.m_codingScheme, sizeof out.m_codingScheme);
                break;
            case tags::kCodingSchemeVersion.element:
                dcmtext::CopyText(e, out.m_codingSchemeVersion, sizeof out.m_codingSchemeVersion);
                break;
            case tags::kCodeMeaning.element:
                dcmtext::CopyText(e, out.m_codeMeaning, sizeof out.m_codeMeaning);
                LowerCase(out.m_codeMeaning);
                break;
            default:
                break;
            }
        } else if (e->m_group == tags::kTextValue.group && e->m_element == tags::kTextValue.element &&
                   e->m_value && e->m_length != IOD::kUndefinedLength) {
            // The buffer follows the value's length, with room for the terminator, so a long text
            // is not cut as the fixed fields are. If the allocation fails, the text stays null and
            // the scan goes on.
            std::size_t size = static_cast<std::size_t>(e->m_length) + 2;
            out.m_textValue.reset(new (std::nothrow) char[size]());
            if (out.m_textValue)
                dcmtext::CopyText(e, out.m_textValue.get(), size);
        } else if (e->m_group == tags::kNumericValue.group && e->m_element == tags::kNumericValue.element) {
            dcmtext::CopyText(e, out.m_numericValue, sizeof out.m_numericValue);
        }
    }
}

} // namespace

// Needs m_sopClassUID to be set already. True also covers the cases with nothing to read: another
// class, or no sequence.
bool DcmData::ReadAcquisitionContext() try {
    // VL Photographic Image, and the classes whose UID extends it (video photographic).
    if (!std::strstr(m_sopClassUID.GetText(), kVlPhotographicStorage))
        return true;
    const IOD* sequence = FindElt(tags::kAcquisitionContextSequence);
    if (!sequence || sequence->m_vr != VR_SQ)
        return true;
    // The former list is released before the new one is built, so that a repeated read does not
    // append to it.
    FreeAcquisitionContext();
    AcquisitionContext* last = nullptr;
    for (const IOD* item = sequence->m_children; item; item = item->m_next) {
        if (item->m_group != itemtag::kGroup || item->m_element != itemtag::kItem)
            continue;
        auto* context = new (std::nothrow) AcquisitionContext;
        // The contexts already linked stay in the list when a later one cannot be allocated.
        if (!context)
            return false;
        CollectContext(item->m_children, *context, 0);
        // Appending through last keeps the file's order: the first item becomes the head in
        // m_acquisitionContext, and the others hang from it by m_next.
        if (last)
            last->m_next = context;
        else
            m_acquisitionContext.reset(context);
        last = context;
    }
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans ReadAcquisitionContext");
    return false;
}
