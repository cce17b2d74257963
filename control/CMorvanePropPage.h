#pragma once
// The control's property page: empty (dialog 186), captioned "General" (string 185). The control has no
// property a host sets through a page, so its data exchange only finishes the property exchange.
#include <atomic>

#include "platform/mfc/COlePropertyPage.h"

class CMorvanePropPage : public COlePropertyPage {
public:
    CMorvanePropPage();
    ~CMorvanePropPage() override;
    CMorvanePropPage(const CMorvanePropPage&) = delete;
    CMorvanePropPage& operator=(const CMorvanePropPage&) = delete;

    // Pages alive in the process, for the module's DllCanUnloadNow.
    static long LiveObjects() { return s_live.load(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    static inline std::atomic<long> s_live{0};
};
