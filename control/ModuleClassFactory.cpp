/*
 * A null ProgID matches nothing; others go through CompareNoCase.
 */
#include "control/ModuleClassFactory.h"

bool ModuleClassFactory::Matches(const char* progId) const {
    return progId && m_progId.CompareNoCase(progId) == 0;
}
