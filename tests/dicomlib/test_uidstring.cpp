/*
 * Checks the text rules of UIDString through its constructors, both forms of Set and the
 * comparison operators: over-long input is cut to 64 characters, and null is ignored. Each test
 * builds its own values, so order does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dicomlib/UIDString.h"

TEST(UIDString, NewValueIsEmpty) {
    UIDString uid;
    EXPECT_EQ(uid.GetLength(), 0);
    EXPECT_STREQ(uid.GetText(), "");
}

TEST(UIDString, ComparesByText) {
    // The pair 1.2.3 and 1.2.30 is tried both ways round, so a comparison that stops at the end of
    // either operand fails.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } const cases[] = {
        {"1.2.3", "1.2.3", true}, {"1.2.3", "1.2.30", false}, {"1.2.30", "1.2.3", false},
        {"", "", true},           {"", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " == " + c.b);
        EXPECT_EQ(UIDString(c.a) == UIDString(c.b), c.equal);
        EXPECT_EQ(UIDString(c.a) != UIDString(c.b), !c.equal);
    }
}

TEST(UIDString, KeepsAtMost64Characters) {
    const std::string longText(80, '7');
    UIDString uid(longText.c_str());
    EXPECT_EQ(uid.GetLength(), 64);
    EXPECT_EQ(std::string(uid.GetText()), longText.substr(0, 64));
}

TEST(UIDString, ShorterAssignmentLeavesNothingOfThePreviousText) {
    UIDString uid(std::string(64, '9').c_str());
    uid.Set("1.2");
    EXPECT_EQ(uid.GetLength(), 3);
    EXPECT_STREQ(uid.GetText(), "1.2");
    // Equality with a freshly built value also fails if leftover 9s past the new end were
    // compared.
    EXPECT_TRUE(uid == UIDString("1.2"));
}

TEST(UIDString, NullTextLeavesValueUnchanged) {
    UIDString uid("1.2.840");
    uid.Set(nullptr);
    EXPECT_EQ(uid.GetLength(), 7);
    EXPECT_STREQ(uid.GetText(), "1.2.840");
    EXPECT_EQ(UIDString(nullptr).GetLength(), 0);
}

TEST(UIDString, BoundedSetStopsAtCountOrZeroByte) {
    // Element bytes carry no terminator: only the first n may be touched.
    const char bytes[] = {'1', '.', '2', '.', '3', 'X'};
    UIDString uid;
    uid.Set(bytes, 5);
    EXPECT_EQ(uid.GetLength(), 5);
    EXPECT_STREQ(uid.GetText(), "1.2.3");

    // The zero byte at index 3 ends the text before the count of 6 does, giving length 3.
    const char padded[] = {'1', '.', '2', '\0', '9', '9'};
    uid.Set(padded, sizeof padded);
    EXPECT_EQ(uid.GetLength(), 3);
    EXPECT_STREQ(uid.GetText(), "1.2");

    // The 64-character limit holds even when the count passed is 100.
    const std::string longText(100, '5');
    uid.Set(longText.data(), longText.size());
    EXPECT_EQ(uid.GetLength(), 64);
}
