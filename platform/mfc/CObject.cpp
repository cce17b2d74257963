/*
 * Answers run-time type questions by walking from one CRuntimeClass to its base and comparing
 * addresses. CObject's entry has no base function, which ends the walk.
 */
#include "platform/mfc/CObject.h"

namespace {

// Class chains are a handful deep; the bound keeps a broken chain from looping.
constexpr int kMaxDepth = 64;

} // namespace

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass)
        return FALSE;
    const CRuntimeClass* cls = this;
    // The starting class is compared first, so a class counts as derived from itself. At most 64
    // classes are compared before the answer is FALSE.
    for (int depth = 0; cls && depth < kMaxDepth; ++depth) {
        if (cls == pBaseClass)
            return TRUE;
        cls = cls->m_pfnGetBaseClass ? cls->m_pfnGetBaseClass() : nullptr;
    }
    return FALSE;
}

CRuntimeClass* CObject::GetThisClass() {
    static CRuntimeClass info{"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
    return &info;
}

CRuntimeClass* CObject::GetRuntimeClass() const {
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}
