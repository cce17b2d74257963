#pragma once
// The reference-line store shared by every control of the module: the projection lines of other series on
// an image. The module builds it empty at load and frees it at unload; the nodes and their operations come
// with the measurement engine. Its three pens are made at first use, once a display exists.
#include <array>
#include <cstddef>
#include <memory>

#include "platform/mfc/CPen.h"

class CCutLines {
public:
    // The colours of its three solid 1-pixel pens.
    static constexpr std::array<COLORREF, 3> kPenColours{0x168AF8, 0x000000, 0xB1A8A5};

    CCutLines();
    virtual ~CCutLines();
    CCutLines(const CCutLines&) = delete;
    CCutLines& operator=(const CCutLines&) = delete;

    std::size_t GetNodeCount() const { return 0; }
    // Pen 0 to 2, made on the first call; null for another index or when the pen cannot be made.
    CPen* GetPen(std::size_t index);

private:
    std::array<std::unique_ptr<CPen>, 3> m_pens;
};
