#include "measure/CCutLines.h"

CCutLines::CCutLines() = default;

CCutLines::~CCutLines() = default;

CPen* CCutLines::GetPen(std::size_t index) {
    if (index >= m_pens.size())
        return nullptr;
    if (!m_pens[index]) {
        auto pen = std::make_unique<CPen>();
        if (!pen->CreatePen(PS_SOLID, 1, kPenColours[index]))
            return nullptr;
        m_pens[index] = std::move(pen);
    }
    return m_pens[index].get();
}
