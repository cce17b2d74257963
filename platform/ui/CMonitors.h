#pragma once
// The display monitors of the desktop, for placing windows on a multi-monitor desktop.
#include "platform/mfc/CObject.h"
#include "platform/ui/sysinfo.h"

class CMonitors : public CObject {
public:
    CMonitors() = default;
    // The number of monitors on the desktop; any thread.
    static int GetMonitorCount() { return GetSystemMetrics(SM_CMONITORS); }
};
