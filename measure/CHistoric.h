#pragma once
// One image state of the per-image store: the image's key and series, its annotation layer and the view
// state (window, preset, orientation, zoom, pan) a control restores when the image is shown again.
#include <cstddef>
#include <memory>
#include <string>

#include "measure/CDrawManager.h"

// A text field of a record: at most Size - 1 characters, read as a NUL-terminated text. It takes only the
// length of its text: the store keeps a record for every image shown for as long as the module lives, so a
// thousand-character key field reserved whole would make paging a long series cost a kilobyte an image.
template <std::size_t Size> class RecordText {
public:
    // Takes the text; false (unchanged) when it is null or does not fit.
    bool Set(const char* text);
    const char* c_str() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }

private:
    std::string m_text;
};

class CHistoric {
public:
    static constexpr int kKeySize = 1024;
    static constexpr int kUidSize = 65;
    static constexpr int kUnsetWindow = -2453;

    CHistoric() = default;
    // The record owns its layer: it moves, never copies.
    CHistoric(CHistoric&&) = default;
    CHistoric& operator=(CHistoric&&) = default;
    virtual ~CHistoric() = default;

    // Copies text into the key field; false (field unchanged) when it is null or does not fit.
    bool SetKey(const char* text);
    bool SetSeriesUid(const char* text);
    void SetOrientation(const char* code);
    // The key begins with "WINPRINT".
    bool IsPrintRecord() const;

    RecordText<kKeySize> m_szKey;
    RecordText<kUidSize> m_szSeriesUid;
    std::unique_ptr<CDrawManager> m_pLayer; // controls and engines borrow it
    int m_nWindowCentre = 0;
    int m_nWindowWidth = 0;
    int m_nPreset = -1;
    int m_nMode = 1; // 1: the state applies to the whole series
    int m_bContrast = 0;
    char m_szOrientation[5] = "LTRB";
    int m_nZoom[2] = {0, 0};
    int m_nPan[2] = {0, 0};
};
