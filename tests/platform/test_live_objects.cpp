// The process-wide register of live objects: an address is live for its kind from its note to its forget,
// exactly at that address.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

// Datasets are made and destroyed on worker threads while the control asks about others.
TEST(LiveObjects, ThreadsNoteAndForgetTheirOwnObjects) {
    constexpr int kThreads = 4, kObjects = 200;
    static char objects[kThreads][kObjects];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int round = 0; round < 5; ++round) {
                for (char& object : objects[t])
                    platform::NoteLiveObject(&object, LiveKind::Dataset);
                for (char& object : objects[t]) {
                    EXPECT_TRUE(platform::IsLiveObject(&object, LiveKind::Dataset));
                    platform::ForgetLiveObject(&object);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (auto& row : objects)
        for (char& object : row)
            EXPECT_FALSE(platform::IsLiveObject(&object, LiveKind::Dataset));
}

} // namespace
