/*
 * Steps the window frame by frame, passing whatever is left of the interval to the stop check.
 */
#include "control/CThreadMFramePlayer.h"

#include "control/CWndMPlayer.h"
#include "platform/win32/timefn.h"

DWORD CThreadMFramePlayer::Run() {
    if (!m_window)
        return 0;
    DWORD start = GetTickCount();
    for (;;) {
        m_window->AdvanceOneFrame();
        // Signed, so a 1200 ms step in a 1000 ms interval gives -200, and thus 0.
        const long long remaining = static_cast<long long>(m_window->GetInterval()) -
                                    static_cast<long long>(static_cast<DWORD>(GetTickCount() - start));
        if (IsStopRequested(remaining > 0 ? static_cast<DWORD>(remaining) : 0))
            return 1;
        start = GetTickCount();
    }
}
