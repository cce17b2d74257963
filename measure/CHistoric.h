#pragma once
// One image state of the per-image store: the image's key and series, its annotation layer and the view
// state (window, preset, orientation, zoom, pan) a control restores when the image is shown again.
#include <memory>

#include "measure/CDrawManager.h"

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

    char m_szKey[kKeySize] = {};
    char m_szSeriesUid[kUidSize] = {};
    char m_szReserved1[kUidSize] = {};
    char m_szReserved2[kUidSize] = {};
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
