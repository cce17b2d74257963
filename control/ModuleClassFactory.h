#pragma once
// A class the module offers to its host, by ProgID. The module keeps one per class from load to unload;
// making instances is wired when the control class exists.
#include "platform/mfc/CString.h"

class ModuleClassFactory {
public:
    explicit ModuleClassFactory(const char* progId) : m_progId(progId) {}
    const CString& GetProgId() const { return m_progId; }
    // ProgIDs compare ignoring case.
    bool Matches(const char* progId) const;

private:
    CString m_progId;
};

inline constexpr char kMorvaneCtrlProgId[] = "MORVANE.MorvaneCtrl.1";
inline constexpr char kMorvanePropPageProgId[] = "MORVANE.MorvanePropPage.1";
