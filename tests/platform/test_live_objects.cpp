// The process-wide register of live objects: an address is live for its kind from its note to its forget,
// exactly at that address.
#include <gtest/gtest.h>

#include "platform/win32/live_objects.h"

namespace {

using platform::LiveKind;

TEST(LiveObjects, AnAddressIsLiveFromItsNoteToItsForget) {
    alignas(16) char object[32] = {};
    EXPECT_FALSE(platform::IsLiveObject(object, LiveKind::Dataset));
    platform::NoteLiveObject(object, LiveKind::Dataset);
    EXPECT_TRUE(platform::IsLiveObject(object, LiveKind::Dataset));
    EXPECT_FALSE(platform::IsLiveObject(object + 8, LiveKind::Dataset))
        << "inside the object is not the object";
    EXPECT_FALSE(platform::IsLiveObject(nullptr, LiveKind::Dataset));
    platform::ForgetLiveObject(object);
    EXPECT_FALSE(platform::IsLiveObject(object, LiveKind::Dataset));
    platform::ForgetLiveObject(object); // twice is harmless
    platform::NoteLiveObject(nullptr, LiveKind::Dataset);
    EXPECT_FALSE(platform::IsLiveObject(nullptr, LiveKind::Dataset));
}

} // namespace
