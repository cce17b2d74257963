#include "measure/CDrawManager.h"

void CDrawManager::InvalidateObject(CDrawObj*) {
    ++m_nInvalidations;
}
