#include "dicomlib/CTimeCalculator.h"

#include "platform/win32/timefn.h"

CTimeCalculator::CTimeCalculator(TickSource source) : m_source(source ? source : &GetTickCount) {}

DWORD CTimeCalculator::Start() {
    m_start = m_source();
    return m_start;
}

// Unsigned subtraction is exact modulo 2^32, which is what makes the wrap harmless.
DWORD CTimeCalculator::GetElapsed() const {
    return m_source() - m_start;
}
