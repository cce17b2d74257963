#pragma once
// The reference-line store shared by every control of the module: the projection lines of other series on
// an image. The host computes the lines in the target image's pixels, builds the references and hands them
// over; the store keeps its own copies, draws the active ones of an image with numbered labels, finds the
// line under a click and remembers which lines are clicked or selected. The module builds it empty at load
// and frees it at unload. Its three pens are made at first use, once a display exists.
//
// Threads: the controls use it on the user-interface thread, but a display thread may repaint a view while
// that thread hands over references, so every operation runs under the store's lock. A walk from
// GetFirstNode belongs to the user-interface thread.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CPen.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afxmt.h"

// One projected plane: a segment in the pixels of the image it is drawn on.
struct CCutLine {
    CString m_selectionKey; // the series UID given when the line was selected
    int m_id = 0;           // the image of its series it stands for; labelled id + 1
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_clicked = 0;
    int m_selected = 0;
    CCutLine* m_next = nullptr; // chain order; null ends it
};

// One reference: the lines of one series on one image, with its lines in one array made by SetLines. A
// host builds its list of them and keeps it: the store copies what it is handed and never frees the host's
// records.
struct CCutLineRef {
    CCutLineRef() = default;
    CCutLineRef(const CCutLineRef&) = delete;
    CCutLineRef& operator=(const CCutLineRef&) = delete;

    // count lines in one array, chained in order, in place of any before; false for a negative count or
    // when the memory cannot be had (no lines then).
    bool SetLines(int count);
    BOOL MatchesImage(const char* imageUID) const;

    LONG_PTR m_reserved = 0;
    CString m_seriesUID;
    CString m_imageUID; // SOP Instance UID of the image the lines are drawn on
    int m_state = 0;    // 0 off, 1 on
    CCutLine* m_lines = nullptr; // the first of m_lineStore's lines; null without lines
    int m_lineCount = 0;
    CCutLineRef* m_next = nullptr; // null ends the list

private:
    std::vector<CCutLine> m_lineStore; // owns the lines; never resized but by SetLines
};

// How the image's stored pixels lie in the view: the orientation letters of the view ("LTRB" unturned,
// "BLTR" a quarter turn right...) and the stored image's columns and rows. Lines are handed in stored
// pixels and follow the picture through its turns and mirrors.
struct CutLineTurn {
    const char* letters = nullptr; // null or unknown: as stored
    int columns = 0;
    int rows = 0;
};

class CCutLines {
public:
    // Pen colours: orange for selected lines, black for shadows, grey for the others.
    static constexpr std::size_t kSelectedPen = 0, kShadowPen = 1, kLinePen = 2;
    static constexpr std::array<COLORREF, 3> kPenColours{0x168AF8, 0x000000, 0xB1A8A5};
    // The label's second colour on a selected line (white on the others).
    static constexpr COLORREF kSelectedLabelColour = 0x3DEDE9;
    // Two lines whose ends both lie nearer than this (screen pixels) are drawn once.
    static constexpr double kOverlapDistance = 20;
    // A click finds a line nearer than this (screen pixels).
    static constexpr double kHitDistance = 4;
    // References and lines taken from one hand-over at most: a host's list that loops ends there.
    static constexpr int kMaxReferences = 100000;

    CCutLines();
    virtual ~CCutLines();
    CCutLines(const CCutLines&) = delete;
    CCutLines& operator=(const CCutLines&) = delete;

    // Copies the host's list, reference by reference in order (the host keeps and frees its own): one
    // with the same series and image as a stored one and as many lines is not taken (the stored one
    // stays); with another line count the stored one is removed and the copy appended; any other copy is
    // appended. 0.
    int AddReferences(const CCutLineRef* list);
    // The head of the reference list; walk it by m_next.
    CCutLineRef* GetFirstNode() const { return m_head; }
    std::size_t GetNodeCount() const;

    // The first reference of the series on the image switches on or off; switched off, the selections
    // made with its series are cleared first. The previous state, 0 when none matches.
    int Toggle(const char* seriesUID, const char* imageUID);
    // The first active reference of the image and series goes off: 1 when one did.
    int Deactivate(const char* imageUID, const char* seriesUID);
    // Every active reference of the image, or every reference, goes off: TRUE when any did.
    BOOL DeactivateImage(const char* imageUID);
    BOOL DeactivateAll();
    BOOL HasActive() const;
    BOOL IsImageActive(const char* imageUID) const;
    BOOL IsActive(const char* imageUID, const char* seriesUID) const;
    // References of the image whose state is the given one.
    int CountByState(const char* imageUID, int state) const;
    // The first active reference of another image: its UIDs (emptied first) and 1, else 0.
    int GetOtherActive(const char* imageUID, CString& otherImageUID, CString& otherSeriesUID) const;
    // For the first active reference of the series on the image: one of its lines is clicked or selected.
    BOOL HasClickedLine(const char* seriesUID, const char* imageUID) const;

    // The reference of the series on the image: with ids, the selections made with the series are
    // cleared, the listed lines selected under its key and the first listed one clicked. FALSE when no
    // reference matches.
    BOOL SelectLines(const char* seriesUID, const char* imageUID, const int* ids, int count);
    // Clears the clicked and selected flags of the lines selected under the key (compared exactly).
    void ClearSelections(const char* key);
    // The first clicked line of an active reference: its selections cleared, its id out, its reference
    // returned; null when none.
    const CCutLineRef* TakeClickedLine(int* id);
    // The line of the image's active references under the view point (px, py): the one with the smallest
    // detour dist(P, A) + dist(P, B) - dist(A, B), at most 1 / zoom image pixels, later lines winning ties,
    // taken when the point lies nearer than kHitDistance to it as drawn and it is not clicked yet. It is
    // marked clicked, the selections under its key cleared, its id put out and its reference returned;
    // null otherwise, and for a zoom that is not positive.
    const CCutLineRef* HitTest(const char* imageUID, int offsetX, int offsetY, float zoom, int px, int py,
                               int* id, const CutLineTurn& turn = {});

    // The lines of the image's active references over the view: image pixel (x, y), turned as the view
    // shows the picture, at (offsetX + trunc(zoom x), offsetY + trunc(zoom y)). A label that would cover one
    // of the keepClear boxes (the view's texts: orientation letters, window values) goes to the other side
    // of its line's start, or else just above or below the box; a label whose place an earlier label holds
    // goes to the other side, or is left out. No line runs through a label: the lines are drawn round the
    // labels' boxes, and the labels over them.
    void Draw(const char* imageUID, int offsetX, int offsetY, float zoom, CDC* dc,
              const CutLineTurn& turn = {}, const std::vector<RECT>& keepClear = {});

    // Pen 0 to 2, made on the first call; null for another index or when the pen cannot be made.
    CPen* GetPen(std::size_t index);

private:
    struct Segment {
        POINT from, to;
    };
    struct Stroke {
        CPen* pen;
        POINT from, to;
    };
    struct Label {
        RECT box; // its shadow, one pixel right and down, left out
        int id;
        bool selected;
    };
    // Where the line's label goes, or nothing where an earlier label of this drawing holds its place (its
    // other side too). moved: the labels already moved off the view's texts, which a moved label goes on
    // past; placed: every label drawn so far. The label is added to both as it applies.
    static std::optional<Label> PlaceLabel(CDC* dc, const CCutLine& line, POINT start, bool left,
                                           const std::vector<RECT>& keepClear, std::vector<RECT>& moved,
                                           std::vector<RECT>& placed);
    // Removes a reference from the list and the selected lines, and deletes it.
    void Remove(CCutLineRef* ref);
    void ClearSelectionsLocked(const char* key);
    // The store's own copy of a host's reference: its lines in chain order, at most its count.
    static std::unique_ptr<CCutLineRef> Copy(const CCutLineRef& ref);

    mutable CCriticalSection m_lock; // recursive
    CCutLineRef* m_head = nullptr;
    // Lines selected and not cleared since, each once; a removed reference takes its lines out.
    std::vector<CCutLine*> m_selectedLines;
    std::array<std::unique_ptr<CPen>, 3> m_pens;
    std::unique_ptr<CFont> m_labelFont;
};
