// DcmData: the overlay texts formatted from the dataset's elements, the display of DICOM dates and times,
// and the element listing of the header display with the patient's name hidden on request.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <strings.h>

#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/DicomDateTimeText.h"
#include "pixels/ModuleLanguage.h"
#include "pixels/PixelState.h"
#include "pixels/WindowKernels.h"
#include "platform/win32/codepage.h"

namespace {

std::string_view TextOf(const DcmData& d, DicomTag tag) {
    return numtext::ElementText(d.FindElt(tag));
}

// Whether the dataset's texts are in UTF-8 (Specific Character Set ISO_IR 192, among its values).
bool DeclaresUtf8(const DcmData& d) {
    std::string_view sets = TextOf(d, tags::kSpecificCharacterSet);
    while (!sets.empty()) {
        // Values are parted by backslashes and compared whole, so ISO_IR 100\ISO_IR 192 is
        // recognised on the second pass.
        const std::size_t stop = sets.find('\\');
        std::string_view one = sets.substr(0, stop);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        // Padding at the end, a space or a NUL, would make the exact comparison below fail.
        while (!one.empty() && (one.back() == ' ' || one.back() == '\0'))
            one.remove_suffix(1);
        if (one == "ISO_IR 192")
            return true;
        if (stop == std::string_view::npos)
            break;
        sets.remove_prefix(stop + 1);
    }
    return false;
}

// A name or free text as the system's narrow strings hold it: UTF-8 becomes Windows-1252 (what it cannot
// hold shows '?'); Latin-1 and undeclared texts are shown as their bytes are.
std::string Shown(std::string_view text, bool utf8) {
    return utf8 ? Utf8ToCp1252(text) : std::string(text);
}

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The value as a terminated string of at most `limit` characters (the value's own length otherwise).
std::string Bounded(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

// Copies what fits and always terminates: a field of 4 given ABCDE holds ABC. N is taken from the
// array type, so a plain pointer does not compile.
template <std::size_t N> void Put(char (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (n > 0)
        std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

template <std::size_t N, typename... Args>
void PutFormat(char (&field)[N], const char* format, Args... args) {
    // Text too long for the field is cut at N - 1 characters. The arguments go through C varargs,
    // so pass numbers and c_str() pointers, never a std::string.
    std::snprintf(field, N, format, args...);
}

// A number of a DS or IS value, present or not: atof of the text, 0 for a value without digits.
double Number(std::string_view text) {
    return numtext::ToDouble(text);
}

const char* LanguageText(const char* key) {
    return gLangFile.GetText(key).GetString();
}

// Does not look for a terminator of its own, so callers check the length first. The cast keeps
// bytes above 127 from reaching isdigit as negative numbers, which is undefined.
bool AllDigits(const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Stops at the terminator or where the part no longer fits into size, so a full buffer without a
// terminator is not overrun. The part may stand anywhere: .std is found in IMG.STD at index 3.
bool ContainsNoCase(const char* text, std::size_t size, const char* part) {
    const std::size_t n = std::strlen(part);
    for (std::size_t i = 0; i + n <= size && text[i]; ++i)
        if (strncasecmp(text + i, part, n) == 0)
            return true;
    return false;
}

} // namespace

// Rewrites the text in place: a date as day/month/year, a time as 14h30m05 from 143005.25,
// dropping the fraction. False means an unusable buffer only; text that does not start with the
// expected digits is left alone and still returns true.
bool FormatDicomDateTime(char* text, std::size_t size, bool asDate) {
    // The longer result, the date, takes 10 characters and a terminator, hence 11. The same
    // minimum holds for times.
    if (!text || size < 11)
        return false;
    // strnlen returns size itself when it meets no terminator.
    const std::size_t length = strnlen(text, size);
    if (length == size)
        return false; // not terminated within its buffer
    char out[11];
    if (asDate) {
        if (length < 8 || !AllDigits(text, 8))
            return true;
        // Built in a separate buffer, because the day's digits come last in the source and writing
        // in place would overwrite the year before it is read.
        out[0] = text[6], out[1] = text[7], out[2] = '/';
        out[3] = text[4], out[4] = text[5], out[5] = '/';
        std::memcpy(out + 6, text, 4);
        out[10] = '\0';
    } else {
        if (length < 6 || !AllDigits(text, 6))
            return true;
        out[0] = text[0], out[1] = text[1], out[2] = 'h';
        out[3] = text[2], out[4] = text[3], out[5] = 'm';
        out[6] = text[4], out[7] = text[5], out[8] = '\0';
    }
    // The + 1 takes the terminator along, which also cuts off whatever followed the digits.
    std::memcpy(text, out, std::strlen(out) + 1);
    return true;
}

// Fills the block in one pass: general fields first, then the window lines, the lines of the
// modality and the orientation labels. An exception is logged and gives false, leaving the fields
// filled so far in place.
bool BuildAnnotationTexts(DcmData& data) try {
    AnnotationTextBlock& b = data.m_annotationTexts;
    // The frame line belongs to the display control; every other field is made afresh, so a dataset read
    // again never keeps a value of the file before.
    char frameLine[sizeof b.m_frameLine];
    std::memcpy(frameLine, b.m_frameLine, sizeof frameLine);
    b = AnnotationTextBlock{};
    std::memcpy(b.m_frameLine, frameLine, sizeof frameLine);
    // The four labels lie outside the block, so the assignment above did not clear them.
    data.m_labelLeft[0] = data.m_labelRight[0] = data.m_labelTop[0] = data.m_labelBottom[0] = '\0';

    const bool utf8 = DeclaresUtf8(data);
    Put(b.m_productLine, "Tarvino");
    Put(b.m_manufacturer, Shown(TextOf(data, tags::kManufacturer), utf8));
    Put(b.m_model, Shown(TextOf(data, tags::kManufacturerModelName), utf8));

    // Not const, because the contrast case may remove its padding.
    std::string instance = Bounded(TextOf(data, tags::kInstanceNumber), 64);
    const std::string series = Bounded(TextOf(data, tags::kSeriesNumber), 64);
    const bool contrast = !TextOf(data, tags::kContrastBolusAgent).empty();
    if (!instance.empty()) {
        if (contrast) {
            // A trailing space would part the number from its mark: "7 " with series 3 becomes "Im
            // 7+C S 3".
            if (instance.back() == ' ')
                instance.pop_back();
            if (!series.empty())
                PutFormat(b.m_imageLine, "Im %s+C S %s", instance.c_str(), series.c_str());
            else
                PutFormat(b.m_imageLine, "Im %s+C", instance.c_str());
        } else if (!series.empty()) {
            PutFormat(b.m_imageLine, "Im %s S %s", instance.c_str(), series.c_str());
        } else {
            PutFormat(b.m_imageLine, "Im %s", instance.c_str());
        }
    }

    // The line depends on the element being present, not on its having a value. The temporary
    // string lives until the call ends, so its c_str() may be passed directly.
    if (const IOD* study = data.FindElt(tags::kStudyID))
        PutFormat(b.m_examLine, "Exam %s", Bounded(numtext::ElementText(study), 64).c_str());
    const std::string_view shutter = TextOf(data, tags::kShutterShape);
    // Circular is tested first, so a shutter that is both circular and rectangular shows only the
    // circular alert.
    if (Has(shutter, "CIRCULAR"))
        Put(b.m_shutterAlert, LanguageText("MsgDcmData_Alerte_Shutter_Circul"));
    else if (Has(shutter, "RECTANGULAR") || Has(shutter, "POLYGONAL"))
        Put(b.m_shutterAlert, LanguageText("MsgDcmData_Alerte_Shutter_Rect"));

    if (const IOD* magnification = data.FindElt(tags::kPrivateMagnification))
        PutFormat(b.m_magnificationAlert, "%s %s", LanguageText("MsgDcmData_Alerte_Taux_Agrd"),
                  Bounded(numtext::ElementText(magnification), 64).c_str());
    // The whole value must equal 01; other values show no alert.
    if (TextOf(data, tags::kLossyImageCompression) == "01")
        Put(b.m_lossyAlert, LanguageText("MsgDcmData_Alerte_Compressee_Avec_Perte"));
    // The half-size companion is told by the name read (any case, as disc file systems may show names in
    // capitals), not by the load's companion mark: every caller sets that mark, full-size files included.
    if (ContainsNoCase(data.m_filePath, sizeof data.m_filePath, ".std") ||
        ContainsNoCase(data.m_headerPath, sizeof data.m_headerPath, ".std"))
        Put(b.m_reducedFileAlert, LanguageText("MsgDcmData_Alerte_Taille_Img_STD"));
    // The dataset's own alerts share one line after the slots'.
    std::string own;
    // The window's alert comes first; the separator is added only when both apply.
    if (data.m_fileWindowUnusable)
        own = LanguageText("MsgDcmData_Alerte_Fenetre_Inutilisable");
    if (data.m_pixelDataMisfit)
        own += (own.empty() ? "" : " - ") + std::string(LanguageText("MsgDcmData_Alerte_Taille_Pixels"));
    Put(b.m_windowAlert, own);

    Put(b.m_studyDescription, Shown(TextOf(data, tags::kStudyDescription), utf8));
    // A thickness present without digits counts as 0 and shows as "ST: 0.0mm"; an absent one
    // leaves the line empty.
    if (const IOD* thickness = data.FindElt(tags::kSliceThickness))
        PutFormat(b.m_sliceThicknessLine, "ST: %.1fmm", Number(numtext::ElementText(thickness)));
    if (const IOD* location = data.FindElt(tags::kSliceLocation))
        PutFormat(b.m_slicePositionLine, "SP: %.1fmm", Number(numtext::ElementText(location)));
    Put(b.m_institution, Shown(TextOf(data, tags::kInstitutionName), utf8));
    Put(b.m_patientName, Shown(TextOf(data, tags::kPatientName), utf8));

    // The letter depends on the language as well as on the sex: M stands for F in language 3 and
    // for M in language 2. Any other sex shows the identifier alone.
    const std::string_view sex = TextOf(data, tags::kPatientSex);
    const int language = gModuleLanguage.load();
    const char* letter = "";
    if (Has(sex, "F"))
        letter = language == 3 ? "M " : "F ";
    else if (Has(sex, "M"))
        letter = language == 2 ? "M " : language == 3 ? "V " : "H ";
    PutFormat(b.m_sexAndId, "%s%s", letter, Bounded(Shown(TextOf(data, tags::kPatientID), utf8), 64).c_str());

    // The content date steps in only when the acquisition date is absent, not when it is present
    // but unusable.
    const IOD* date = data.FindElt(tags::kAcquisitionDate);
    if (!date)
        date = data.FindElt(tags::kContentDate);
    if (date) {
        char text[20];
        // 19 characters and the terminator fill the buffer exactly, so FormatDicomDateTime finds
        // its text terminated.
        Put(text, numtext::ElementText(date).substr(0, 19));
        // The result is not checked: text that is not a plain date stays as read and is shown that
        // way.
        FormatDicomDateTime(text, sizeof text, true);
        Put(b.m_date, text);
    }
    const IOD* time = data.FindElt(tags::kAcquisitionTime);
    if (!time)
        time = data.FindElt(tags::kContentTime);
    if (time) {
        char text[20];
        Put(text, numtext::ElementText(time).substr(0, 19));
        // The false selects the time format; a time with fewer than six leading digits is shown as
        // read.
        FormatDicomDateTime(text, sizeof text, false);
        Put(b.m_time, text);
    }

    // Width and centre are looked up separately, so one may come from the file while the other
    // falls back to the display's current value.
    const IOD* width = data.FindElt(tags::kWindowWidth);
    const IOD* centre = data.FindElt(tags::kWindowCenter);
    PutFormat(b.m_windowWidthLine, "WW %d",
              width ? TruncatedWindowValue(Number(numtext::ElementText(width)))
                    : static_cast<int>(PixelsOf(data).GetDisplayWidth()));
    PutFormat(b.m_windowCentreLine, "WC %d",
              centre ? TruncatedWindowValue(Number(numtext::ElementText(centre)))
                     : static_cast<int>(PixelsOf(data).GetDisplayCenter()));

    const std::string_view modality = TextOf(data, tags::kModality);
    // The first match wins, and it is a search within the text, not a comparison. US or XC keeps
    // the XA lines from being made even if XA is present too.
    if (Has(modality, "CT"))
        SetCtAnnotationTexts(data);
    else if (Has(modality, "MR"))
        SetMrAnnotationTexts(data);
    else if (!Has(modality, "US") && !Has(modality, "XC") && Has(modality, "XA"))
        SetXaAnnotationTexts(data);

    BuildOrientationLabels(data);
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans BuildAnnotationTexts");
    return false;
}

// The tube voltage stays text, so it shows the decimals the file gives; the kernel takes the
// second line.
bool SetCtAnnotationTexts(DcmData& data) {
    AnnotationTextBlock& b = data.m_annotationTexts;
    Put(b.m_acquisitionLine2, TextOf(data, tags::kConvolutionKernel));
    if (const IOD* kvp = data.FindElt(tags::kKVP))
        PutFormat(b.m_acquisitionLine1, "kV %s", Bounded(numtext::ElementText(kvp), 64).c_str());
    return true;
}

// Each line is written only if its element is present; an echo time of 4.25 or 90 is shown with
// one decimal.
bool SetMrAnnotationTexts(DcmData& data) {
    AnnotationTextBlock& b = data.m_annotationTexts;
    if (const IOD* repetition = data.FindElt(tags::kRepetitionTime))
        PutFormat(b.m_acquisitionLine2, "Repetition %.1fms", Number(numtext::ElementText(repetition)));
    if (const IOD* echo = data.FindElt(tags::kEchoTime))
        PutFormat(b.m_acquisitionLine1, "Echo %.1fms", Number(numtext::ElementText(echo)));
    return true;
}

bool SetXaAnnotationTexts(DcmData& data) {
    AnnotationTextBlock& b = data.m_annotationTexts;
    const IOD* primary = data.FindElt(tags::kPositionerPrimaryAngle);
    const IOD* secondary = data.FindElt(tags::kPositionerSecondaryAngle);
    // The 0.0 is only a filler: the tests on the pointers below keep an absent angle from being
    // shown.
    const double p = primary ? Number(numtext::ElementText(primary)) : 0.0;
    const double s = secondary ? Number(numtext::ElementText(secondary)) : 0.0;
    // Left or right anterior oblique by the sign of the primary angle, cranial or caudal by the secondary;
    // "\xB0" is the degree sign in Windows-1252.
    const char* side = p < 0 ? "RAO" : "LAO";
    // Zero counts as positive, giving LAO or CRA.
    const char* tilt = s < 0 ? "CAU" : "CRA";
    // The sign is told by the letters, so the figures are absolute: -30.5 and 12 give RAO 30.5 and
    // CRA 12.0.
    if (primary && secondary)
        PutFormat(b.m_acquisitionLine2, "%s : %.1f\xB0  |  %s : %.1f\xB0", side, std::fabs(p), tilt,
                  std::fabs(s));
    else if (primary)
        PutFormat(b.m_acquisitionLine2, "%s : %.1f\xB0", side, std::fabs(p));
    else if (secondary)
        PutFormat(b.m_acquisitionLine2, "%s : %.1f\xB0", tilt, std::fabs(s));
    if (const IOD* privateValue = data.FindElt(tags::kPrivateXaAcquisitionL))
        PutFormat(b.m_acquisitionLine1, "L : %d", numtext::ToInt(numtext::ElementText(privateValue)));
    return true;
}

// Walks the top-level elements and leaves nested ones to Dump. On an exception, out keeps what was
// collected before it.
bool DumpElementsText(const DcmData& data, CString& out, bool hideName) try {
    out.Empty();
    for (const IOD* e = data.GetFirstElt(); e; e = e->m_next) {
        const CString dump = e->Dump("");
        if (!hideName) {
            out += dump;
            out += "\r\n";
            continue;
        }
        // Line by line, so that a name inside a sequence item is hidden as well as the top-level one.
        std::string_view rest = dump.view();
        for (;;) {
            const std::size_t end = rest.find("\r\n");
            const std::string_view line = rest.substr(0, end);
            // The value is taken to start at the first bracket of the line.
            const std::size_t bracket = line.find('[');
            if (Has(line, "(0010,0010)") && bracket != std::string_view::npos) {
                // Everything after the opening bracket is dropped, and the fixed run of eight
                // stars does not betray the length of the name.
                out += line.substr(0, bracket + 1);
                out += "********]";
            } else {
                out += line;
            }
            // Added after the last piece too, so the hidden listing has the same line breaks as
            // the plain one above.
            out += "\r\n";
            // Tested after the output, because the last piece has no line break behind it and must
            // still be written.
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 2);
        }
    }
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans DumpElementsText");
    return false;
}
