#pragma once
// The reference-line store shared by every control of the module: the projection lines of other series on
// an image. The host computes the lines in the target image's pixels, builds the references and hands them
// over; the store keeps them, draws the active ones of an image with numbered labels and remembers which
// lines are clicked or selected. The module builds it empty at load and frees it at unload. Its three pens
// are made at first use, once a display exists.
//
// Threads: the controls use it on the user-interface thread, but a display thread may repaint a view while
// that thread hands over references, so every operation runs under the store's lock. A walk from
// GetFirstNode belongs to the user-interface thread.
#include <array>
#include <cstddef>
#include <memory>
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

// One reference: the lines of one series on one image. The host builds it with new, its lines with
// SetLines; handed to the store, it belongs to the store, which deletes it with its lines.
struct CCutLineRef {
    CCutLineRef() = default;
    ~CCutLineRef() { delete[] m_lines; }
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
    CCutLine* m_lines = nullptr;
    int m_lineCount = 0;
    CCutLineRef* m_next = nullptr; // null ends the list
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

    CCutLines();
    virtual ~CCutLines();
    CCutLines(const CCutLines&) = delete;
    CCutLines& operator=(const CCutLines&) = delete;

    // Takes the host's list, reference by reference in order: one with the same series and image as a
    // stored one and as many lines is deleted (the stored one stays); with another line count the stored
    // one is deleted and the new one appended; any other is appended. 0.
    int AddReferences(CCutLineRef* list);
    // The head of the reference list; walk it by m_next.
    CCutLineRef* GetFirstNode() const { return m_head; }
    std::size_t GetNodeCount() const;

    // The reference of the series on the image: with ids, the selections made with the series are
    // cleared, the listed lines selected under its key and the first listed one clicked. FALSE when no
    // reference matches.
    BOOL SelectLines(const char* seriesUID, const char* imageUID, const int* ids, int count);
    // Clears the clicked and selected flags of the lines selected under the key (compared exactly).
    void ClearSelections(const char* key);

    // The lines of the image's active references over the view: image pixel (x, y) at
    // (offsetX + trunc(zoom x), offsetY + trunc(zoom y)).
    void Draw(const char* imageUID, int offsetX, int offsetY, float zoom, CDC* dc);

    // Pen 0 to 2, made on the first call; null for another index or when the pen cannot be made.
    CPen* GetPen(std::size_t index);

private:
    struct Segment {
        POINT from, to;
    };
    void DrawLabel(CDC* dc, const CCutLine& line, const CCutLine* neighbour, POINT start);
    // Removes a reference from the list and the selected lines, and deletes it.
    void Remove(CCutLineRef* ref);
    void ClearSelectionsLocked(const char* key);

    CCriticalSection m_lock; // recursive
    CCutLineRef* m_head = nullptr;
    std::vector<CCutLine*> m_selectedLines;
    std::array<std::unique_ptr<CPen>, 3> m_pens;
    std::unique_ptr<CFont> m_labelFont;
};
