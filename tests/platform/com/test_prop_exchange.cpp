// A control's property exchange: the version a save records and a load or a reset gives.
#include <gtest/gtest.h>

#include "platform/com/olectl.h"

namespace {

TEST(PropExchange, VersionSavedLoadedAndReset) {
    constexpr DWORD kDefault = 0x00010000, kOlder = 0x00000002;
    struct Row {
        const char* name;
        CPropExchange* exchange;
        DWORD loadedBefore;
        BOOL convert;
        BOOL loading;
        DWORD loadedAfter;
        DWORD recorded; // GetVersion afterwards
    };
    // Each row needs its own exchange, because the object remembers the version it handled. The
    // loading one is built with the version its store holds.
    CPropExchange save, saveAsLoaded, load(kOlder);
    CResetPropExchange reset;
    // With convert set, a save records the default version; without it, the version once loaded,
    // here 2. A reset hands out the default but records 0.
    const Row rows[] = {
        {"save in the current form", &save, kOlder, TRUE, FALSE, kOlder, kDefault},
        {"save in the form loaded", &saveAsLoaded, kOlder, FALSE, FALSE, kOlder, kOlder},
        {"load what the store held", &load, 0, TRUE, TRUE, kOlder, kOlder},
        {"reset to the default", &reset, kOlder, TRUE, TRUE, kDefault, 0},
    };
    for (const Row& r : rows) {
        // A copy, since the exchange may write the version back through the reference.
        DWORD loaded = r.loadedBefore;
        EXPECT_EQ(r.exchange->IsLoading(), r.loading) << r.name;
        EXPECT_TRUE(r.exchange->ExchangeVersion(loaded, kDefault, r.convert)) << r.name;
        EXPECT_EQ(loaded, r.loadedAfter) << r.name;
        EXPECT_EQ(r.exchange->GetVersion(), r.recorded) << r.name;
    }
}

} // namespace
