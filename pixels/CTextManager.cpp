// CTextManager: the slots, their contents, positions and lines, visibility, and the orientation letters.
#include "pixels/CTextManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"

namespace {

const char kFujiConfigMarker[] = "- CONFIG FCR -";

// Slots filled in this order from the block; positions and lines of the fixed ones.
struct FixedPlace {
    int slot;
    int position;
    int line;
};
// AssignPositions finds the slot by its number, so the rows may stand in any order. The row {19,
// 3, 3} puts the zoom text at the bottom right, third line from the bottom. Slots 7 to 11 and 24
// to 27 have no row because their lines depend on which of them hold text.
constexpr FixedPlace kFixedPlaces[] = {
    {0, 1, 1},  {1, 1, 2},  {2, 1, 3},  {3, 1, 4},  {4, 1, 5},  {5, 1, 6},  {6, 1, 7},
    {12, 2, 1}, {13, 2, 2}, {14, 2, 3}, {15, 2, 4}, {16, 2, 5}, {17, 3, 1}, {18, 3, 2},
    {19, 3, 3}, {20, 5, 4}, {21, 6, 4}, {22, 7, 4}, {23, 8, 4}, {28, 1, 8}, {29, 1, 9},
};
constexpr int kFirstNumbered = 7;
constexpr int kLastNumbered = 11;
constexpr int kFirstAlert = 24;
constexpr int kLastAlert = 27;

// The size comes from the array type, so a plain pointer cannot be the destination. A null source
// gives an empty text, and a source of 70 characters copied into a slot keeps its first 64 bytes,
// with the terminator in the last byte.
template <std::size_t N> void CopyBounded(char (&to)[N], const char* from) {
    std::size_t n = 0;
    for (; from && n + 1 < N && from[n]; ++n)
        to[n] = from[n];
    to[n] = '\0';
}

// Formatted and cut to the slot: overlay texts are short by design, a longer one loses its end.
__attribute__((format(printf, 3, 4))) void FormatBounded(char* to, std::size_t size, const char* format,
                                                         ...) {
    va_list args;
    va_start(args, format);
    // The destination must not also be one of the arguments, since vsnprintf does not allow
    // overlap. SetFrameText and SetFujiConfigText meet this by formatting from saved copies of the
    // line.
    std::vsnprintf(to, size, format, args);
    va_end(args);
}

// The slot of the label at a view edge: left, top, right, bottom, in OrientationState letter order.
constexpr int kLabelSlotOfEdge[4] = {CTextManager::SLOT_LABEL_LEFT, CTextManager::SLOT_LABEL_TOP,
                                     CTextManager::SLOT_LABEL_RIGHT, CTextManager::SLOT_LABEL_BOTTOM};

// Which copy (0 left, 1 right, 2 top, 3 bottom, as the slots 20 to 23) an image edge letter names.
int CopyOfEdgeLetter(char letter) {
    switch (letter) {
    case 'L':
        return 0;
    case 'R':
        return 1;
    case 'T':
        return 2;
    case 'B':
        return 3;
    default:
        // This value is no index into m_labelCopies. SyncOrientationLabels asks for a copy after
        // IsKnownOrientation has accepted the whole state, so it does not meet it.
        return -1;
    }
}

// The eight states a view can reach by flips and quarter turns: opposite edges stay opposite.
bool IsKnownOrientation(const char* s) {
    static const char* const kStates[] = {"LTRB", "LBRT", "TLBR", "BLTR", "TRBL", "BRTL", "RTLB", "RBLT"};
    if (!s)
        return false;
    // Five characters are compared, the terminator included, so "LTRBX" is refused just as "LTR"
    // is.
    for (const char* state : kStates)
        if (std::strncmp(s, state, 5) == 0)
            return true;
    return false;
}

} // namespace

CTextManager::CTextManager() {
    // Clearing the bytes works because TextSlot holds plain characters and integers; a member with
    // a constructor, such as a CString, would rule it out.
    std::memset(m_slots, 0, sizeof m_slots);
    // Slots start hidden, so texts that depend on their flag appear after SetTextVisibility,
    // ShowText or ShowAllTexts has run. Alerts and forced window texts do not look at the flag.
    for (TextSlot& slot : m_slots)
        slot.m_visible = '0';
}

CTextManager::~CTextManager() = default;

void CTextManager::CutPatientName(char* name, std::size_t size) {
    if (!name || size == 0)
        return;
    // The result can be longer than the name: "A B" becomes "A. B.". Written straight into the
    // name, the blank after "A." would overwrite B before it was copied.
    char cut[kTextLength] = {};
    const std::size_t limit = std::min(sizeof cut, size); // a letter never cut in two
    std::size_t out = 0;
    bool partStarts = true;
    for (std::size_t i = 0; i < size && name[i] && name[i] != '='; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '^' || c == ' ') {
            partStarts = true;
            continue;
        }
        if (!partStarts)
            continue;
        partStarts = false;
        // A letter of several UTF-8 bytes is kept whole.
        std::size_t letter = 1;
        // In UTF-8 a lead byte is 0xC0 or above and the bytes that follow have the form 10xxxxxx,
        // so a letter stored as C3 89 counts 2. The unsigned type of c matters here, as a plain
        // char may be negative.
        while (c >= 0xC0 && i + letter < size && (static_cast<unsigned char>(name[i + letter]) & 0xC0) == 0x80)
            ++letter;
        // Room for the blank before a later part, the letter and its '.'. For "DOE^JOHN" the D
        // needs 2 bytes and the J needs 3, which makes 5 in all.
        const std::size_t needed = (out ? 1 : 0) + letter + 1;
        // Stopping at equality leaves a byte for the terminator. With a size of 5, "DOE^JOHN"
        // gives "D.", because 2 + 3 reaches the limit.
        if (out + needed >= limit)
            break;
        if (out)
            cut[out++] = ' ';
        std::memcpy(cut + out, name + i, letter);
        out += letter;
        cut[out++] = '.';
    }
    std::memcpy(name, cut, out);
    name[out] = '\0';
}

// Loads the slots, then adjusts the name, zoom and manufacturer texts, and finally derives the
// lines and letters from the result. The later steps read what the earlier ones wrote, so their
// order matters. With null data the caret, position and label copy steps still run on the texts
// already held.
void CTextManager::SetTextsFromDataset(DcmData* data) {
    if (data) {
        const AnnotationTextBlock& b = data->m_annotationTexts;
        // The index in this list is the slot number, so an entry added or moved shifts the texts
        // after it away from their positions and flags. Slot 19 is empty here because the zoom
        // text is written further down.
        const char* const texts[kSlotCount] = {
            b.m_productLine,
            b.m_manufacturer,
            "",
            b.m_model,
            b.m_imageLine,
            b.m_examLine,
            b.m_frameLine,
            b.m_studyDescription,
            b.m_slicePositionLine,
            b.m_acquisitionLine1,
            b.m_acquisitionLine2,
            b.m_sliceThicknessLine,
            b.m_institution,
            b.m_patientName,
            b.m_sexAndId,
            b.m_date,
            b.m_time,
            b.m_windowCentreLine,
            b.m_windowWidthLine,
            "",
            data->m_labelLeft,
            data->m_labelRight,
            data->m_labelTop,
            data->m_labelBottom,
            b.m_shutterAlert,
            b.m_magnificationAlert,
            b.m_lossyAlert,
            b.m_reducedFileAlert,
            " ",
            " ",
        };
        for (int i = 0; i < kSlotCount; ++i)
            CopyBounded(m_slots[i].m_text, texts[i]);
        CopyBounded(m_windowAlert, b.m_windowAlert);
        // The cut works on the slot's copy, so the dataset keeps the full name.
        if (!data->m_vipRight)
            CutPatientName(m_slots[SLOT_PATIENT_NAME].m_text, sizeof m_slots[SLOT_PATIENT_NAME].m_text);
        FormatBounded(m_slots[SLOT_ZOOM].m_text, sizeof m_slots[SLOT_ZOOM].m_text, "Zoom %.2f",
                      static_cast<double>(m_zoom));
        // Taken before the marker can be added, so that SetFujiConfigText starts from the bare
        // line.
        CopyBounded(m_manufacturer, m_slots[SLOT_MANUFACTURER].m_text);
        // The frame slot now holds a new line. Without this reset SetFrameText would go on using
        // the line saved from the previous dataset.
        m_frameTextShown = false;
        if (IsFujiCR(*data) && !data->m_processedMark)
            SetFujiConfigText(1);
    }
    for (TextSlot& slot : m_slots)
        for (int i = 0; i < kTextLength && slot.m_text[i]; ++i)
            if (slot.m_text[i] == '^')
                slot.m_text[i] = ' ';
    // Needs the final texts, because whether a slot is empty decides the line numbers.
    AssignPositions();
    // The copies must be taken before the sync below, which reads them and overwrites the label
    // slots.
    for (int i = 0; i < 4; ++i)
        CopyBounded(m_labelCopies[i], m_slots[SLOT_LABEL_LEFT + i].m_text);
    // The letters must name the edges the pixels show: a dataset turned before this view took it (carried
    // over or restored orientation) turns its letters too.
    if (data)
        SyncOrientationLabels(PixelsOf(*data).GetOrientation());
}

void CTextManager::AssignPositions() {
    for (const FixedPlace& place : kFixedPlaces) {
        m_slots[place.slot].m_position = place.position;
        m_slots[place.slot].m_line = place.line;
    }
    // One counter runs through the numbered slots, the alerts and the window alert, so they stack
    // upwards from the bottom left corner without sharing a line.
    int line = 0;
    for (int i = kFirstNumbered; i <= kLastNumbered; ++i) {
        m_slots[i].m_position = 4;
        m_slots[i].m_line = m_slots[i].m_text[0] ? ++line : 0;
    }
    // An empty alert keeps no place, so it never draws.
    for (int i = kFirstAlert; i <= kLastAlert; ++i) {
        const bool shown = m_slots[i].m_text[0] != '\0';
        m_slots[i].m_position = shown ? 4 : 0;
        m_slots[i].m_line = shown ? ++line : 0;
    }
    m_windowAlertLine = m_windowAlert[0] ? ++line : 0;
}

// Positions, slot lines, visibility flags and the unturned label copies stay as they are.
void CTextManager::ClearTexts() {
    for (TextSlot& slot : m_slots)
        slot.m_text[0] = '\0';
    m_windowAlert[0] = '\0';
    m_windowAlertLine = 0;
    m_manufacturer[0] = '\0';
    m_frameTextShown = false;
}

void CTextManager::SetTextVisibility(const char* annotateLevel) {
    // Once set, this flag keeps the loop from reading a null string or anything beyond the
    // terminator. "101" shows slots 0 and 2, and hides slot 1 and those from 3 on.
    bool ended = !annotateLevel;
    for (int i = 0; i < kSlotCount; ++i) {
        ended = ended || annotateLevel[i] == '\0';
        m_slots[i].m_visible = ended ? '0' : static_cast<unsigned char>(annotateLevel[i]);
    }
}

void CTextManager::ShowAllTexts() {
    for (TextSlot& slot : m_slots)
        slot.m_visible = '1';
}

void CTextManager::HideText(int slot) {
    if (IsSlot(slot))
        m_slots[slot].m_visible = '0';
}

void CTextManager::ShowText(int slot) {
    if (IsSlot(slot))
        m_slots[slot].m_visible = '1';
}

BOOL CTextManager::IsTextVisible(int slot) const {
    return IsSlot(slot) && m_slots[slot].m_visible == '1';
}

void CTextManager::SetWindowLevelTexts(int width, int centre) {
    FormatBounded(m_slots[SLOT_WINDOW_WIDTH].m_text, kTextLength + 1, "WW %d", width);
    FormatBounded(m_slots[SLOT_WINDOW_CENTRE].m_text, kTextLength + 1, "WC %d", centre);
}

void CTextManager::SetZoomText(float zoom) {
    // Remembered so that SetTextsFromDataset can write the same zoom again for the next dataset.
    m_zoom = zoom;
    FormatBounded(m_slots[SLOT_ZOOM].m_text, kTextLength + 1, "Zoom %.2f", static_cast<double>(zoom));
}

void CTextManager::SetZoomOrRatioText(double ratio, float zoom) {
    // A ratio of 50 reads "50.0 %". It leaves m_zoom alone, so the next dataset load shows the
    // last real zoom.
    if (ratio != 0.0)
        FormatBounded(m_slots[SLOT_ZOOM].m_text, kTextLength + 1, "%.1f %%", ratio);
    else
        SetZoomText(zoom);
}

void CTextManager::SetFrameText(int frameNumber) {
    // The line is saved on the first call only. Later calls would otherwise save a line that
    // already has a number: "A" with frames 3 and 4 gives "A Frame : 3", then "A Frame : 4".
    if (!m_frameTextShown)
        CopyBounded(m_savedFrameLine, m_slots[SLOT_FRAME].m_text);
    m_frameTextShown = true;
    FormatBounded(m_slots[SLOT_FRAME].m_text, kTextLength + 1, "%s Frame : %d", m_savedFrameLine,
                  frameNumber);
}

void CTextManager::RestoreFrameLine() {
    // Without a frame text in place the saved line may be old, so the slot is left untouched.
    if (m_frameTextShown)
        CopyBounded(m_slots[SLOT_FRAME].m_text, m_savedFrameLine);
    m_frameTextShown = false;
}

void CTextManager::SetFujiConfigText(int flag) {
    if (flag == 1)
        FormatBounded(m_slots[SLOT_MANUFACTURER].m_text, kTextLength + 1, "%s%s", m_manufacturer,
                      kFujiConfigMarker);
    else
        m_slots[SLOT_MANUFACTURER].m_text[0] = '\0';
}

// Moves the texts now shown and leaves the copies unturned. The pointers serve as sources;
// destinations are spelled out as arrays because CopyBounded takes its size from them.
void CTextManager::TransformOrientationLabels(int transform) {
    char* left = m_slots[SLOT_LABEL_LEFT].m_text;
    char* right = m_slots[SLOT_LABEL_RIGHT].m_text;
    char* top = m_slots[SLOT_LABEL_TOP].m_text;
    char* bottom = m_slots[SLOT_LABEL_BOTTOM].m_text;
    char saved[kTextLength + 1];
    switch (transform) {
    case LABELS_FLIP_HORIZONTAL:
        CopyBounded(saved, left);
        CopyBounded(m_slots[SLOT_LABEL_LEFT].m_text, right);
        CopyBounded(m_slots[SLOT_LABEL_RIGHT].m_text, saved);
        break;
    case LABELS_FLIP_VERTICAL:
        CopyBounded(saved, top);
        CopyBounded(m_slots[SLOT_LABEL_TOP].m_text, bottom);
        CopyBounded(m_slots[SLOT_LABEL_BOTTOM].m_text, saved);
        break;
    case LABELS_ROTATE_RIGHT: // left to top, top to right, right to bottom, bottom to left
        // The saved text opens a cycle in which a slot is overwritten after its own text has moved
        // on. Letters L, T, R, B at left, top, right and bottom become B, L, T, R, which is the
        // state "BLTR".
        CopyBounded(saved, left);
        CopyBounded(m_slots[SLOT_LABEL_LEFT].m_text, bottom);
        CopyBounded(m_slots[SLOT_LABEL_BOTTOM].m_text, right);
        CopyBounded(m_slots[SLOT_LABEL_RIGHT].m_text, top);
        CopyBounded(m_slots[SLOT_LABEL_TOP].m_text, saved);
        break;
    case LABELS_ROTATE_LEFT: // left to bottom, bottom to right, right to top, top to left
        CopyBounded(saved, left);
        CopyBounded(m_slots[SLOT_LABEL_LEFT].m_text, top);
        CopyBounded(m_slots[SLOT_LABEL_TOP].m_text, right);
        CopyBounded(m_slots[SLOT_LABEL_RIGHT].m_text, bottom);
        CopyBounded(m_slots[SLOT_LABEL_BOTTOM].m_text, saved);
        break;
    default:
        break;
    }
}

void CTextManager::RestoreOrientationLabels() {
    for (int i = 0; i < 4; ++i)
        CopyBounded(m_slots[SLOT_LABEL_LEFT + i].m_text, m_labelCopies[i]);
}

void CTextManager::SyncOrientationLabels(const char* orientation) {
    if (!IsKnownOrientation(orientation)) {
        for (int i = 0; i < 4; ++i)
            m_slots[SLOT_LABEL_LEFT + i].m_text[0] = '\0';
        return;
    }
    // Letter k of the state names the image edge now at view edge k; that edge keeps its own letters.
    for (int edge = 0; edge < 4; ++edge)
        CopyBounded(m_slots[kLabelSlotOfEdge[edge]].m_text,
                    m_labelCopies[CopyOfEdgeLetter(orientation[edge])]);
}

BOOL CTextManager::ChangeSizeIndex(int step) {
    // Added in 64 bits, so a huge step is refused instead of overflowing.
    const int64_t next = int64_t{m_sizeIndex} + step;
    if (next < kSmallestFittedIndex || next > kLargestSizeIndex)
        return FALSE;
    m_sizeIndex = static_cast<int>(next);
    return TRUE;
}

const char* CTextManager::GetText(int slot) const {
    return IsSlot(slot) ? m_slots[slot].m_text : "";
}

void CTextManager::SetText(int slot, const char* text) {
    if (IsSlot(slot))
        CopyBounded(m_slots[slot].m_text, text);
}

int CTextManager::GetPosition(int slot) const {
    return IsSlot(slot) ? m_slots[slot].m_position : 0;
}

int CTextManager::GetLine(int slot) const {
    return IsSlot(slot) ? m_slots[slot].m_line : 0;
}
