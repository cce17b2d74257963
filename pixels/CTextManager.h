#pragma once
// The overlay texts of one view: 30 slots copied from the dataset's AnnotationTextBlock, each with a position
// code (1 top left, 2 top right, 3 bottom right, 4 bottom left, 5 to 8 the middles of the left, right, top
// and bottom edges, 9 bottom centre) and a line (counted from the top for 1 and 2, from the bottom for 3
// and 4), one of 18 "Arial Narrow" sizes fitted to the view, and the drawing of the slots a display level
// shows. Used on the thread that paints the view.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"
#include "platform/mfc/CString.h"

class DcmData;

class CTextManager {
public:
    static constexpr int kSlotCount = 30;
    static constexpr int kTextLength = 64;
    static constexpr int kFontCount = 18;
    static constexpr int kLargestSizeIndex = 17;
    static constexpr int kSmallestFittedIndex = 1;

    // Slots with a role of their own.
    enum SlotIndex {
        SLOT_PRODUCT = 0,
        SLOT_MANUFACTURER = 1,
        SLOT_FRAME = 6,
        SLOT_INSTITUTION = 12,
        SLOT_PATIENT_NAME = 13,
        SLOT_DATE = 15,
        SLOT_TIME = 16,
        SLOT_WINDOW_CENTRE = 17,
        SLOT_WINDOW_WIDTH = 18,
        SLOT_ZOOM = 19,
        SLOT_LABEL_LEFT = 20,
        SLOT_LABEL_RIGHT = 21,
        SLOT_LABEL_TOP = 22,
        SLOT_LABEL_BOTTOM = 23,
        SLOT_SHUTTER_ALERT = 24,
        SLOT_REDUCED_FILE_ALERT = 27,
    };
    // Arguments of TransformOrientationLabels.
    enum LabelTransform {
        LABELS_FLIP_HORIZONTAL = 1,
        LABELS_FLIP_VERTICAL = 2,
        LABELS_ROTATE_RIGHT = 3,
        LABELS_ROTATE_LEFT = 4,
    };

    struct TextSlot {
        char m_text[kTextLength + 1];
        int32_t m_position;
        int32_t m_line;
        int32_t m_visible; // the character '1' shown, anything else hidden
    };
    // One text as DrawTexts puts it on the view.
    struct PlacedText {
        CString m_text;
        int m_position = 0;
        int m_line = 0;
        bool m_alert = false; // drawn in red by DrawAlertAt
    };
    // The extent of a text with the font being laid out.
    using TextExtent = std::function<CSize(const char* text)>;
    // The width of a text with the font of a size index.
    using SizedTextWidth = std::function<int(int sizeIndex, const char* text)>;

    CTextManager();
    virtual ~CTextManager();
    CTextManager(const CTextManager&) = delete;
    CTextManager& operator=(const CTextManager&) = delete;

    // The 18 fonts, size i of height i x LOGPIXELSY / 100, made again for the DC (the old ones deleted).
    // A font that cannot be made stays null.
    void CreateFonts(CDC* dc);
    // Copies the dataset's texts into the slots (null keeps the texts) and gives them their positions and
    // lines. The orientation letters are kept unturned as the copies RestoreOrientationLabels brings back,
    // and shown turned as the dataset's stored pixels are (PixelState::GetOrientation).
    // A dataset without the VIP-viewing right (DcmData::m_vipRight) shows the patient's name cut
    // (CutPatientName).
    void SetTextsFromDataset(DcmData* data);
    // The name cut to its initials, in place: each part (between '^' or blanks) becomes its first letter and
    // a '.', the parts one blank apart ("DOE^JOHN" gives "D. J."); only the first of the '='-separated
    // groups is kept. The physician who opened the exam still tells two patients apart; a passer-by reading
    // the screen or a printed page does not learn who the patient is.
    static void CutPatientName(char* name, std::size_t size);
    void ClearTexts();
    // Character i of the AnnotateLevelString becomes the flag of slot i; slots past its end are hidden.
    void SetTextVisibility(const char* annotateLevel);
    void ShowAllTexts();
    void HideText(int slot);
    void ShowText(int slot);
    BOOL IsTextVisible(int slot) const;
    void SetWindowLevelTexts(int width, int centre);
    void SetZoomText(float zoom);
    // "%.1f %%" of a ratio that is not 0, else the zoom text.
    void SetZoomOrRatioText(double ratio, float zoom);
    // The frame line with " Frame : n" after it; RestoreFrameLine brings the line back. Repeated calls
    // replace the number instead of piling it up.
    void SetFrameText(int frameNumber);
    void RestoreFrameLine();
    // 1: the manufacturer line with "- CONFIG FCR -" after it (once, however often it is asked); otherwise
    // the line is emptied.
    void SetFujiConfigText(int flag);
    // Moves the four orientation letters with the picture (LabelTransform); other values do nothing.
    void TransformOrientationLabels(int transform);
    // The unturned letters taken by SetTextsFromDataset.
    void RestoreOrientationLabels();
    // The letters of a view whose edges show the image edges named by an OrientationState ("LTRB",
    // "BLTR"...), from the unturned copies. An unknown state shows no letters rather than wrong ones.
    void SyncOrientationLabels(const char* orientation);
    // Applies the step when the new index lies in 1..17; TRUE when applied.
    BOOL ChangeSizeIndex(int step);
    int GetSizeIndex() const { return m_sizeIndex; }
    // Null before CreateFonts or when the font could not be made.
    CFont* GetCurrentFont() const;
    CFont* GetFont(int sizeIndex) const;
    // A "MS sans Serif" font sized by FontSizeForWidth(right - left) for an output of that width; null
    // without a DC or when it cannot be made.
    std::unique_ptr<CFont> CreateFontForWidth(CDC* dc, int left, int right) const;

    // Fits the font to the view, then DrawTexts with it.
    void Draw(int level, CDC* dc, int windowValues);
    // Draws the texts of the level (0 to 4) with the font: window values flag 1 forces the window texts.
    // Nothing without a DC or a font. The DC's font, background mode and mapping mode are restored.
    void DrawTexts(int level, CDC* dc, int windowValues, CFont* font);
    // Where DrawTexts puts the texts of the level with the current font, a pixel around them and their
    // shadow: what labels drawn over the image keep clear of. Empty without a DC or a font.
    std::vector<RECT> PlacedBoxes(int level, CDC* dc, int windowValues) const;
    // The two window texts only, with the current font.
    void DrawWindowLevel(CDC* dc);
    // Draws one text (with its shadow when the shadow is on) and returns its origin; (0, 0) and nothing
    // drawn for a position outside 1..9. DrawAlertAt does the same in red for positions 1 to 8.
    CPoint DrawTextAt(const char* text, int position, int line, CDC* dc);
    CPoint DrawAlertAt(const char* text, int position, int line, CDC* dc);
    // Whether the slot's text lies in its half of the view (positions outside 1..4 always do).
    BOOL FitsInHalf(int slot, CDC* dc) const;

    // The arithmetic behind the drawing, free of fonts and DCs.
    // Origin of a text of the extent at a position and line of the view; false for an unknown position.
    static bool TextOrigin(const CRect& view, int position, int line, CSize extent, CPoint& origin);
    // FitsInHalf for a text of the given height.
    bool FitsInHalfFor(int slot, int textHeight) const;
    // The same for a text at a position and line.
    bool FitsInHalfAt(int position, int line, int textHeight) const;
    // The texts DrawTexts draws for the level, in drawing order.
    std::vector<PlacedText> LayoutTexts(int level, int windowValues, const TextExtent& extent) const;
    // The fit of Draw: from the largest size down, the first index at which half the width of "[AAA]" plus
    // each slot's text (empty and hidden slots included) fits in half the view, and the top and bottom
    // letters clear the right corner's first lines; 1 at the least.
    void FitSizeIndex(const SizedTextWidth& width);
    // The top and bottom letters and the right corner's first lines fit side by side at the current size.
    bool LettersClearOfCorners(const SizedTextWidth& width, int64_t half) const;

    const char* GetText(int slot) const;
    void SetText(int slot, const char* text);
    int GetPosition(int slot) const;
    int GetLine(int slot) const;
    void SetViewRect(const CRect& rect) { m_viewRect = rect; }
    const CRect& GetViewRect() const { return m_viewRect; }
    void SetShadow(BOOL on) { m_shadow = on ? 1 : 0; }
    BOOL GetShadow() const { return m_shadow; }
    void SetShowPatientName(BOOL on) { m_showPatientName = on ? 1 : 0; }
    BOOL GetShowPatientName() const { return m_showPatientName; }
    float GetZoom() const { return m_zoom; }

private:
    bool IsSlot(int slot) const { return slot >= 0 && slot < kSlotCount; }
    void AssignPositions();
    void DrawPlaced(const PlacedText& text, CDC* dc);
    CPoint DrawColoured(const char* text, int position, int line, CDC* dc, COLORREF colour, int lastPosition);

    TextSlot m_slots[kSlotCount];
    std::unique_ptr<CFont> m_fonts[kFontCount];
    int m_sizeIndex = kLargestSizeIndex;
    CRect m_viewRect;
    float m_zoom = 1.0f;
    char m_savedFrameLine[kTextLength + 1] = {};
    bool m_frameTextShown = false;
    char m_manufacturer[kTextLength + 1] = {};
    char m_labelCopies[4][kTextLength + 1] = {};
    // The dataset's window alert, an alert after those of the slots (the 30 slots are the host's
    // AnnotateLevelString and stay as they are); its line is 0 while it is empty.
    char m_windowAlert[kTextLength + 1] = {};
    int m_windowAlertLine = 0;
    int m_shadow = 1;
    int m_showPatientName = 1;
};

// The size of the print font for an output w pixels wide: 12 below 384, 14 below 656, 16 below 912, 28
// below 1212, 36 below 1600, 40 below 2000, 60 below 2600, 70 below 3250, else 80.
int FontSizeForWidth(int width);

// The process-wide font of the burned texts ("Arial", thin), sized for a width x height output, replacing
// the previous one; true when it was made. BurnAnnotations makes and deletes it around one burn.
bool CreateBurnFont(int width, int height, CDC* dc);
// The burn font made last; null when none is held.
CFont* GetBurnFont();
