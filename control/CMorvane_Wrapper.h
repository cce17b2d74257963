#pragma once
// The host's view of a display control: one member per dispatch member, made from the same table as the
// control's dispatch map, each a call by dispid.
#include "control/MorvaneTables.h"
#include "platform/mfc/CWnd.h"

class CMorvane_Wrapper : public CWnd {
    GALDRIC_DISPATCH_WRAPPER(MORVANE_DISPATCH)
};

// Typed tags of the control's events, for a host's sink (sink.On<MorvaneEvents::NewFocus>(...)).
namespace MorvaneEvents {
GALDRIC_EVENT_TAGS(MORVANE_EVENTS)
}
