// DcmData: construction and emptying, the element list and its look-ups, values by index, the listing.
#include "dicomlib/DcmData.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmDataPixelHooks.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/Dictionary.h"
#include "dicomlib/NumberText.h"
#include "platform/win32/live_objects.h"

namespace {

template <class Vector> void FreeVector(Vector& v) {
    Vector().swap(v);
}

bool IsPixelValueElement(WORD group, WORD element) {
    for (const DicomTag& t : tags::kPixelValueElements)
        if (t == DicomTag{group, element})
            return true;
    return false;
}

} // namespace

DcmData::DcmData() {
    MakePixels();
    platform::NoteLiveObject(this, platform::LiveKind::Dataset);
}

DcmData::~DcmData() {
    platform::ForgetLiveObject(this);
    FreeAcquisitionContext();
    DeleteAllElts();
}

DatasetPixels* DcmData::MakePixels() const {
    if (!m_pixels)
        if (const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks())
            m_pixels = hooks->makePixelState(*this);
    return m_pixels.get();
}

void DcmData::ResetDisplayState() {
    m_windowCount = 0;
    m_fileWindowCenterValue = kUnset;
    m_fileWindowWidthValue = kUnset;
    m_fileWindowUnusable = false;
}

bool DcmData::DeleteAllElts() {
    try {
        bool ok = true;
        FreeAcquisitionContext();
        FreeVector(m_maskEntries);
        m_frameTable = FragmentTable();
        FreeVector(m_frameLoaded);
        m_maskRead = m_maskActive = 0;
        if (!FreePixelData())
            ok = false;
        for (IOD* e = m_elts.First(); e; e = e->m_next)
            if (!e->FreeContents())
                ok = false;
        m_elts.Clear();
        m_framesFromPixels = 0;
        m_pixelDataMisfit = false;
        m_pixelLengthAhead = 0;
        m_rawFrames.Clear();
        if (DatasetPixels* pixels = GetPixels())
            pixels->Clear();
        FreeVector(m_windowCenters);
        FreeVector(m_windowWidths);
        m_rescaleState = -1;
        m_fujiTest = 255;
        m_processedMark = 1;
        m_storedFramesConverted = 0;
        m_highBitOffset = 0;
        m_fileWindowCenter = m_fileWindowWidth = kUnset;
        m_filePath[0] = m_headerPath[0] = '\0';
        ResetDisplayState();
        // Nothing of the last file's conversion or display order may carry over to the next file read
        // into this dataset: its destination, its setting, the attributes kept for its code streams.
        m_dstSyntax = XferSyntax();
        m_conversionState = 0;
        m_compressionSetting = kDefaultCompressionSetting;
        m_encodedAttributes = KeptImageAttributes();
        m_nativeAttributes = KeptImageAttributes();
        return ok;
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans DeleteAllElts 1");
        return false;
    }
}

void DcmData::TakeConversionOf(const DcmData& other) {
    m_srcSyntax = other.m_srcSyntax;
    m_dstSyntax = other.m_dstSyntax;
    m_conversionState = other.m_conversionState;
    m_encodedAttributes = other.m_encodedAttributes;
    m_nativeAttributes = other.m_nativeAttributes;
}

void DcmData::CopyViewStateFrom(const DcmData& from, bool withFirstFrame) {
    if (&from == this)
        return;
    m_bytesPerSample = from.m_bytesPerSample;
    m_image.samples = from.m_image.samples;
    m_image.columns = from.m_image.columns;
    m_image.rows = from.m_image.rows;
    m_storedFramesConverted = from.m_storedFramesConverted;
    m_pixelsPerFrame = from.m_pixelsPerFrame;
    m_frameBytes = from.m_frameBytes;
    m_image.photometric = from.m_image.photometric;
    m_fileWindowCenter = from.m_fileWindowCenter;
    m_fileWindowWidth = from.m_fileWindowWidth;
    m_fileWindowCenterValue = from.m_fileWindowCenterValue;
    m_fileWindowWidthValue = from.m_fileWindowWidthValue;
    m_fileWindowUnusable = from.m_fileWindowUnusable;
    m_image.frames = from.m_image.frames;
    m_windowCount = from.m_windowCount;
    m_windowCenters = from.m_windowCenters;
    m_windowWidths = from.m_windowWidths;
    m_reducedCompanion = from.m_reducedCompanion;
    m_annotationTexts = from.m_annotationTexts;
    std::memcpy(m_labelLeft, from.m_labelLeft, sizeof m_labelLeft);
    std::memcpy(m_labelRight, from.m_labelRight, sizeof m_labelRight);
    std::memcpy(m_labelTop, from.m_labelTop, sizeof m_labelTop);
    std::memcpy(m_labelBottom, from.m_labelBottom, sizeof m_labelBottom);
    DatasetPixels* pixels = GetPixels();
    const DatasetPixels* source = from.GetPixels();
    if (pixels && source)
        pixels->CopyViewStateFrom(*source, withFirstFrame);
}

DWORD DcmData::GetBinarySize(int32_t vr) {
    switch (vr) {
    case VR_FL:
    case VR_SL:
    case VR_UL:
        return 4;
    case VR_FD:
        return 8;
    case VR_SS:
    case VR_US:
        return 2;
    default:
        return 0;
    }
}

IOD* DcmData::CreateElt(WORD group, WORD element) {
    IOD* elt = new (std::nothrow) IOD;
    if (!elt)
        return nullptr;
    elt->m_group = group;
    elt->m_element = element;
    elt->m_vr = gDictionary.GetVR(group, element);
    if (IsPixelValueElement(group, element)) {
        WORD representation = 0;
        if (dcmtext::FirstWord(FindElt(tags::kPixelRepresentation), representation) && representation != 0)
            elt->m_vr = VR_SS;
    }
    elt->m_length = elt->m_lengthAsRead = GetBinarySize(elt->m_vr);

    // Before the first element whose tag is not smaller; at the end when there is none.
    const uint32_t tag = uint32_t{group} << 16 | element;
    IOD* at = m_elts.First();
    while (at && (uint32_t{at->m_group} << 16 | at->m_element) < tag)
        at = at->m_next;
    m_elts.Insert(elt, at);
    return elt;
}

void DcmData::AppendElt(IOD* elt) {
    if (!elt)
        return;
    m_elts.Insert(elt, nullptr);
}

bool DcmData::DeleteElt(WORD group, WORD element) {
    IOD* elt = FindElt(group, element);
    if (!elt)
        return true;
    IOD* next = elt->m_next;
    m_elts.Unlink(elt);
    m_elts.SetCursor(next);
    elt->FreeContents(); // a store that cannot be released does not keep the element in the list
    delete elt;
    return true;
}

IOD* DcmData::FindElt(WORD group, WORD element) const {
    for (IOD* e = m_elts.First(); e; e = e->m_next)
        if (e->m_group == group && e->m_element == element)
            return e;
    return nullptr;
}

void* DcmData::GetDataFromTag(WORD group, WORD element, IOD* start) const {
    try {
        for (IOD* e = start ? start : m_elts.First(); e; e = e->m_next)
            if (e->m_group == group && e->m_element == element)
                return e->GetValue();
        return nullptr;
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans GetDataFromTag");
        return nullptr;
    }
}

double DcmData::GetDoubleFromTag(WORD group, WORD element) const {
    const IOD* e = FindElt(group, element);
    // An empty value is as good as none: it must not read as a window or rescale of 0.
    if (!e || !e->m_value || e->m_length == 0 || e->m_length == IOD::kUndefinedLength)
        return kUnset;
    return numtext::ToDouble(numtext::ElementText(e));
}

int32_t DcmData::StatedFrameCount(const IOD* count) {
    int32_t frames = 0;
    return numtext::ReadWholeInt(numtext::ElementText(count), frames) && frames > 0 ? frames : 0;
}

int32_t DcmData::GetNumberOfFrames() const {
    if (m_framesFromPixels > 0)
        return m_framesFromPixels;
    const int32_t stated = StatedFrameCount(FindElt(tags::kNumberOfFrames));
    return stated > 0 ? stated : 1;
}

bool DcmData::GetCountedFrameBytes(uint64_t& bytes) const {
    const ImageDescription image = GetImageDescription();
    const uint32_t sample = AcceptedSampleBytes(image.bitsAllocated, IsRtDoseImage());
    if (!image.hasSamples || !image.hasRows || !image.hasColumns || !image.hasBitsAllocated || sample == 0)
        return false;
    bytes = uint64_t{image.rows} * image.columns * image.samples * sample;
    return bytes > 0;
}

bool DcmData::ResolveFrameCount() {
    m_framesFromPixels = 0;
    m_pixelDataMisfit = false;
    const IOD* count = FindElt(tags::kNumberOfFrames);
    const bool stated = count && count->m_value && count->m_length > 0;
    const int32_t number = StatedFrameCount(count);
    char text[17] = "missing";
    if (stated) {
        dcmtext::CopyText(count, text, sizeof text);
        // An IS value is padded to an even length.
        for (std::size_t n = std::strlen(text); n > 0 && text[n - 1] == ' ';)
            text[--n] = '\0';
    }
    char line[160];
    // The length the element header gave, in every read (a header read stops before Pixel Data): the
    // byte the reader pads an odd length with is no pixel, so it never completes a frame.
    const IOD* pixels = FindElt(tags::kPixelData);
    const uint64_t length = pixels ? pixels->m_lengthAsRead : m_pixelLengthAhead;
    // Without Pixel Data there is nothing to count: the count as stated, or one frame, as before.
    if (!pixels && m_pixelLengthAhead == 0)
        return true;
    uint64_t frame = 0, frames = 0;
    bool split = false; // more than one frame's bytes, but not whole frames
    // Encapsulated frames are counted by their fragments when they are decoded, not here.
    const bool native = length != IOD::kUndefinedLength;
    const bool sized = native && GetCountedFrameBytes(frame);
    if (sized) {
        frames = length / frame;
        uint64_t rest = length - frames * frame;
        // Odd lengths are padded by one byte: with one-byte frames an even length reads either way, and the
        // padded reading is the one writers make.
        if (frame == 1 && frames > 1 && (length & 1) == 0) {
            --frames;
            rest = 1;
        }
        // Whole frames, with the one padding byte an odd length takes.
        if (rest > ((frames * frame) & 1) || frames > uint64_t{INT32_MAX}) {
            split = frames > 1;
            frames = 0;
        }
    }
    if (number > 0) {
        // A count the data hold stands (bytes after its frames are not read, but said), and so does one the
        // data cannot even hold one frame of: the loads refuse that file for its pixel data, as before.
        if (!sized || length < frame)
            return true;
        if (const uint64_t counted = uint64_t(number) * frame; counted <= length) {
            m_pixelDataMisfit = length - counted > (counted & 1);
            return true;
        }
        // More frames than the data hold: the frames they hold, as other readers show them.
        if (frames == 0) {
            std::snprintf(
                line, sizeof line,
                "Number of Frames \"%s\" is more than the pixel data hold and they do not hold whole "
                "frames",
                text);
            gLogFile.LOG_fn_Write(line);
            return false;
        }
        m_pixelDataMisfit = true;
    } else {
        // Without a count, data of one frame and a little more is the single frame it always was; beyond,
        // the frames cannot be told.
        if (frames == 0 && !stated && split) {
            gLogFile.LOG_fn_Write("Number of Frames missing and the pixel data do not hold whole frames");
            return false;
        }
        if (frames == 0) {
            if (!stated) {
                // One frame and a little more shows its frame; the bytes after it are said.
                m_pixelDataMisfit = sized && length > frame + (frame & 1);
                return true;
            }
            std::snprintf(
                line, sizeof line,
                "Number of Frames \"%s\" is not a number of frames and the pixel data do not tell it", text);
            gLogFile.LOG_fn_Write(line);
            return false;
        }
        if (!stated && frames == 1)
            return true;
    }
    m_framesFromPixels = static_cast<int32_t>(frames);
    std::snprintf(line, sizeof line, "Number of Frames \"%s\": frame count %d taken from the pixel data",
                  text, m_framesFromPixels);
    gLogFile.LOG_fn_Write(line);
    return true;
}

bool DcmData::IsCTImage() const {
    return std::strcmp(m_sopClassUID.GetText(), "1.2.840.10008.5.1.4.1.1.2") == 0;
}

uint32_t DcmData::GetValueMultiplicity(WORD group, WORD element) const {
    const IOD* e = FindElt(group, element);
    if (!e || e->m_length == 0 || e->m_length == IOD::kUndefinedLength)
        return 0;
    DWORD size = e->m_vr == VR_AT ? 4 : GetBinarySize(e->m_vr);
    if (size)
        return e->m_length / size;
    if (!e->m_value)
        return 0;
    uint32_t count = 1;
    const DWORD n = static_cast<DWORD>(std::min<uint64_t>(e->m_length, e->m_valueCapacity));
    for (DWORD i = 0; i < n; ++i)
        if (e->m_value[i] == '\\')
            ++count;
    return count;
}

bool DcmData::GetNthValueFromTag(int index, WORD group, WORD element, void* destination,
                                 std::size_t destinationSize) const {
    const IOD* e = FindElt(group, element);
    if (!e || !destination || e->m_vr == VR_OW || e->m_vr == VR_SQ)
        return false;
    if (e->m_vr == VR_DS) {
        char text[64];
        if (destinationSize < sizeof(double) || !dcmtext::NthValue(e, index, text, sizeof text))
            return false;
        double value = numtext::ToDouble(text);
        std::memcpy(destination, &value, sizeof value);
        return true;
    }
    if (e->m_vr == VR_IS) {
        char text[64];
        if (destinationSize < sizeof(int32_t) || !dcmtext::NthValue(e, index, text, sizeof text))
            return false;
        long long parsed = std::strtoll(text, nullptr, 10);
        int32_t value = parsed > INT32_MAX   ? INT32_MAX
                        : parsed < INT32_MIN ? INT32_MIN
                                             : static_cast<int32_t>(parsed);
        std::memcpy(destination, &value, sizeof value);
        return true;
    }
    return dcmtext::NthValue(e, index, static_cast<char*>(destination), destinationSize);
}

CString DcmData::DumpElts() const try {
    CString out;
    for (const IOD* e = m_elts.First(); e; e = e->m_next) {
        out += e->Dump("");
        out += "\r\n";
    }
    return out;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans DumpElts");
    return CString();
}

IOD* DcmData::FindPixelData() const {
    return FindElt(tags::kPixelData);
}

bool DcmData::IsPixelDataAhead(const BYTE* cursor, uint64_t available) const {
    if (!cursor || available < 8)
        return false;
    bool big = m_srcSyntax.GetByteOrder() == XferSyntax::BigEndian;
    WORD group =
        big ? static_cast<WORD>(cursor[0] << 8 | cursor[1]) : static_cast<WORD>(cursor[1] << 8 | cursor[0]);
    WORD element =
        big ? static_cast<WORD>(cursor[2] << 8 | cursor[3]) : static_cast<WORD>(cursor[3] << 8 | cursor[2]);
    return group == 0x7FE0 && element == 0x0010;
}

IOD* DcmData::GetFirstPixelFragment() const {
    IOD* pixels = FindPixelData();
    if (!pixels) {
        gLogFile.LOG_fn_Write("we couldn't find data pixel!!! (encapsulated)");
        return nullptr;
    }
    if (!m_srcSyntax.IsEncapsulated()) {
        gLogFile.LOG_fn_Write("data pixel is not encapsulated !!! ");
        return nullptr;
    }
    if (!pixels->m_fragments) {
        gLogFile.LOG_fn_Write("we couldn't find data pixel 1st offset table!!! (encapsulated)");
        return nullptr;
    }
    return pixels->m_fragments->m_next;
}

CMemory* DcmData::GetOrgPixelMemory() const {
    IOD* pixels = FindPixelData();
    return pixels ? pixels->GetOrgPixelStore() : nullptr;
}

CMemory* DcmData::GetDstPixelMemory() const {
    IOD* pixels = FindPixelData();
    return pixels ? pixels->GetDstPixelStore() : nullptr;
}

bool DcmData::FreePixelData() {
    IOD* pixels = FindPixelData();
    return pixels ? pixels->FreeContents() : true;
}

void DcmData::AcquisitionContextListFree::operator()(AcquisitionContext* first) const {
    while (first) {
        AcquisitionContext* next = first->m_next;
        delete first;
        first = next;
    }
}

void DcmData::FreeAcquisitionContext() {
    m_acquisitionContext.reset();
}
