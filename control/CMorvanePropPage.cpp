/*
 * Counts a page as live from construction to destruction and gives the base class its dialog,
 * caption and resource handle.
 */
#include "control/CMorvanePropPage.h"

#include "control/MorvaneModule.h"
#include "control/resources/resource_ids.h"

CMorvanePropPage::CMorvanePropPage()
    : COlePropertyPage(IDD_PROPPAGE_MORVANE, IDS_MORVANE_PPG_CAPTION, MorvaneResourceHandle()) {
    ++s_live;
}

CMorvanePropPage::~CMorvanePropPage() {
    --s_live;
}

void CMorvanePropPage::DoDataExchange(CDataExchange* pDX) {
    DDP_PostProcessing(pDX);
}
