// GDI font objects and their handles, stated in Win32 terms: call, result, last error. The class library's
// owners (CGdiObject, CFont) come last.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CFont.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/sync.h"
#include "tests/platform/last_error.h"

namespace {

using platformtest::kSentinel;

// Zeroing the record first matters because tests compare all 60 bytes with memcmp: lfStrikeOut and
// the name bytes after "Arial" must be zero on both sides. Height and orientation are negative, so
// a lost sign would show on reading back.
LOGFONTA BoldArial() {
    LOGFONTA lf{};
    lf.lfHeight = -13;
    lf.lfWidth = 5;
    lf.lfEscapement = 900;
    lf.lfOrientation = -900;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

// Gives the handle value with exactly one bit inverted. The one being shifted is a UINT_PTR
// because shifting a plain int by 32 or more is undefined; bit must stay below the width of
// UINT_PTR.
HGDIOBJ Flip(HGDIOBJ handle, unsigned bit) {
    return reinterpret_cast<HGDIOBJ>(reinterpret_cast<UINT_PTR>(handle) ^ (UINT_PTR{1} << bit));
}

TEST(GdiFont, CreatedFontGivesBackItsRecordUntilDeleted) {
    const LOGFONTA lf = BoldArial();
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), DWORD{OBJ_FONT});
    LOGFONTA back;
    // The 0x5A fill makes any byte that GetObjectA fails to write differ from the record.
    std::memset(&back, 0x5A, sizeof back);
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);

    EXPECT_TRUE(DeleteObject(font));
    // The stale handle is refused by every call and the caller's buffer is left alone.
    std::memset(&back, 0x5A, sizeof back);
    // The sentinel is set again before each failing call, so an error left by the previous call
    // cannot pass for this one's.
    SetLastError(kSentinel);
    EXPECT_EQ(GetObjectA(font, sizeof back, &back), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    // Four untouched fill bytes read as one 32-bit lfHeight, which shows the failed call wrote
    // nothing there.
    EXPECT_EQ(back.lfHeight, 0x5A5A5A5A);
    SetLastError(kSentinel);
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    SetLastError(kSentinel);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});

    SetLastError(kSentinel);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(GdiFont, GetObjectCopiesAtMostTheRecord) {
    const LOGFONTA lf = BoldArial();
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    // With no buffer the answer is 60 whatever the size, even -1. With a buffer it is the smaller
    // of size and 60; size 0 copies nothing and is no error, while a negative size fails and sets
    // the last error.
    const struct {
        int size;
        bool buffer;
        int result;
        DWORD error; // kSentinel: unchanged
    } cases[] = {
        {0, false, 60, kSentinel}, // the size needed
        {-1, false, 60, kSentinel}, {0, true, 0, kSentinel},
        {4, true, 4, kSentinel}, // lfHeight only
        {59, true, 59, kSentinel},  {60, true, 60, kSentinel},
        {100, true, 60, kSentinel}, {-1, true, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // As large as the largest size in the table, so for size 100 the bytes 60 to 99 are there
        // to show a write past the record.
        unsigned char buffer[100];
        std::memset(buffer, 0x5A, sizeof buffer);
        SetLastError(kSentinel);
        EXPECT_EQ(GetObjectA(font, c.size, c.buffer ? buffer : nullptr), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        // A result of 60 without a buffer is a size and not a count of bytes written, so nothing
        // may have changed in that case. For size 4, bytes 0 to 3 must match the record and 4 to
        // 99 must still be 0x5A.
        const int copied = c.buffer ? c.result : 0;
        EXPECT_EQ(std::memcmp(buffer, &lf, static_cast<std::size_t>(copied)), 0);
        for (int i = copied; i < static_cast<int>(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], 0x5A) << "byte " << i << " written";
    }
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiFont, FaceNameReadsBackTerminated) {
    LOGFONTA lf = BoldArial();
    std::memset(lf.lfFaceName, 'F', sizeof lf.lfFaceName); // no terminator
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTA back{};
    ASSERT_EQ(GetObjectA(font, sizeof back, &back), 60);
    // All 32 name bytes went in as 'F'; 31 come back and the last one is the terminator, without
    // which building this string would read past the array.
    EXPECT_EQ(std::string(back.lfFaceName), std::string(LF_FACESIZE - 1, 'F'));
    EXPECT_TRUE(DeleteObject(font));

    std::memset(lf.lfFaceName, 'G', sizeof lf.lfFaceName);
    std::strcpy(lf.lfFaceName, "Arial"); // stale bytes after the terminator
    font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(GetObjectA(font, sizeof back, &back), 60);
    // The initialiser zero-fills the rest of the array, so comparing all 32 bytes requires the
    // 'G's at positions 6 to 31 to come back as zeros.
    const char expected[LF_FACESIZE] = "Arial";
    EXPECT_EQ(std::memcmp(back.lfFaceName, expected, LF_FACESIZE), 0);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiHandles, NullHandleLeavesTheLastErrorExceptForGetObjectType) {
    LOGFONTA back{};
    SetLastError(kSentinel);
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(GetObjectA(nullptr, sizeof back, &back), 0);
    // One check covers both calls above, since neither may touch the sentinel.
    EXPECT_EQ(GetLastError(), kSentinel);
    EXPECT_EQ(GetObjectType(nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST(GdiHandles, ForgedAndForeignHandlesAreRejected) {
    const LOGFONTA lf = BoldArial();
    HFONT font = CreateFontIndirectA(&lf); // the process's only GDI object
    ASSERT_NE(font, nullptr);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);

    // The address of the vector itself serves as the pointer case; it is already fixed while the
    // list is being built. The event stays open during the loop, so its value is live as a kernel
    // handle and still must not pass as a GDI object.
    std::vector<std::pair<std::string, HGDIOBJ>> cases = {
        {"small", reinterpret_cast<HGDIOBJ>(UINT_PTR{2})},
        {"forged", reinterpret_cast<HGDIOBJ>(UINT_PTR{0x7FFF2})},
        {"all ones", reinterpret_cast<HGDIOBJ>(~UINT_PTR{0})},
        {"pseudo thread handle", reinterpret_cast<HGDIOBJ>(~UINT_PTR{1})},
        {"kernel handle", event},
        {"pointer", &cases},
    };
    // No other value one bit away from a live handle is live: index, type, generation and tag all count.
    for (unsigned bit = 0; bit < 8 * sizeof(UINT_PTR); ++bit)
        cases.emplace_back("bit " + std::to_string(bit) + " flipped", Flip(font, bit));
    for (const auto& [what, handle] : cases) {
        SCOPED_TRACE(what);
        LOGFONTA back{};
        SetLastError(kSentinel);
        EXPECT_EQ(GetObjectType(handle), 0u);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        SetLastError(kSentinel);
        EXPECT_EQ(GetObjectA(handle, sizeof back, &back), 0);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        SetLastError(kSentinel);
        EXPECT_FALSE(DeleteObject(handle));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    }
    // Nor is a font a kernel handle.
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseHandle(font));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});

    EXPECT_EQ(GetObjectType(font), DWORD{OBJ_FONT}); // untouched by the forgeries
    // Succeeds only if the DeleteObject call on the event's value in the loop did not close it.
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiHandles, DeletedHandleValueIsNotHandedOutAgain) {
    const LOGFONTA lf = BoldArial();
    HFONT deleted = CreateFontIndirectA(&lf);
    ASSERT_NE(deleted, nullptr);
    ASSERT_TRUE(DeleteObject(deleted));
    std::set<HFONT> seen;
    // The first handle is checked again in every round, so a new font in its slot must not bring
    // the old value back to life.
    for (int i = 0; i < 200; ++i) { // each new font takes the slot just freed
        HFONT font = CreateFontIndirectA(&lf);
        ASSERT_NE(font, nullptr);
        EXPECT_NE(font, deleted);
        EXPECT_TRUE(seen.insert(font).second) << "value handed out twice";
        EXPECT_EQ(GetObjectType(deleted), 0u);
        ASSERT_TRUE(DeleteObject(font));
    }
    // These fonts are held together, so they cannot all share one slot. Their values must still
    // miss the 200 seen before, and a value given out twice here would make the second
    // DeleteObject below fail.
    std::vector<HFONT> live;
    for (int i = 0; i < 100; ++i) {
        live.push_back(CreateFontIndirectA(&lf));
        ASSERT_NE(live.back(), nullptr);
        EXPECT_EQ(seen.count(live.back()), 0u);
    }
    for (HFONT font : live)
        EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiHandles, ThreadsMakeAndDeleteFontsSideBySide) {
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized; each thread writes only its own element,
    // so the counts need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            LOGFONTA lf = BoldArial();
            for (int i = 0; i < 500; ++i) {
                // Heights are unique across threads: thread 2 uses 2000 to 2499, for example. A
                // record read from another thread's font would therefore not match.
                lf.lfHeight = t * 1000 + i;
                HFONT font = CreateFontIndirectA(&lf);
                LOGFONTA back{};
                // The tests run left to right and stop at the first failure, so the type is asked
                // for only after a successful delete. By then another thread may have reused the
                // slot, and the old value must still read as dead.
                if (!font || GetObjectA(font, sizeof back, &back) != 60 || back.lfHeight != lf.lfHeight ||
                    !DeleteObject(font) || GetObjectType(font) != 0)
                    ++failures[t];
            }
        });
    // Joining comes before the counts are read, and a thread still joinable when destroyed would
    // end the process.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(CFontTest, OwnsItsFontUntilDestroyed) {
    const LOGFONTA lf = BoldArial();
    // Declared outside the block so that the value can still be checked after the owner is
    // destroyed.
    HFONT handle;
    {
        CFont font;
        EXPECT_EQ(font.GetSafeHandle(), nullptr);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        handle = font;
        EXPECT_EQ(font.GetSafeHandle(), handle);
        EXPECT_EQ(static_cast<HGDIOBJ>(font), handle);
        LOGFONT back{};
        EXPECT_EQ(font.GetLogFont(&back), 60);
        EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
        // Unlike GetObjectA, which answers a null buffer with the size needed, GetLogFont returns
        // 0.
        EXPECT_EQ(font.GetLogFont(nullptr), 0);
        // A second font is refused while the first is held.
        EXPECT_FALSE(font.CreateFontIndirect(&lf));
        EXPECT_EQ(static_cast<HFONT>(font), handle);
        // A fresh, empty CFont is used so that the refusal comes from the null record and not from
        // a font already held.
        EXPECT_FALSE(CFont().CreateFontIndirect(nullptr));
    }
    EXPECT_EQ(GetObjectType(handle), 0u); // deleted with its owner
}

TEST(CFontTest, AttachDetachAndDelete) {
    const LOGFONTA lf = BoldArial();
    HFONT first = CreateFontIndirectA(&lf);
    HFONT second = CreateFontIndirectA(&lf);
    ASSERT_TRUE(first && second);
    CFont font;
    EXPECT_FALSE(font.DeleteObject()); // nothing held
    LOGFONT back{};
    EXPECT_EQ(font.GetLogFont(&back), 0);
    EXPECT_FALSE(font.Attach(nullptr));
    EXPECT_TRUE(font.Attach(first));
    // The refused handle stays outside the owner and alive, which lets it be attached further
    // down.
    EXPECT_FALSE(font.Attach(second));
    EXPECT_EQ(font.m_hObject, first);

    // Detach hands the font back without deleting it, leaving the owner empty and able to accept
    // second.
    EXPECT_EQ(font.Detach(), first);
    EXPECT_EQ(font.m_hObject, nullptr);
    EXPECT_EQ(GetObjectType(first), DWORD{OBJ_FONT}); // a detached font lives on

    EXPECT_TRUE(font.Attach(second));
    EXPECT_TRUE(font.DeleteObject());
    EXPECT_EQ(font.m_hObject, nullptr);
    EXPECT_EQ(GetObjectType(second), 0u);

    // A handle deleted behind the owner's back: DeleteObject fails and still empties the owner.
    EXPECT_TRUE(font.Attach(first));
    // This is the free function, which bypasses the CFont, so m_hObject still holds the dead value
    // when the member DeleteObject runs.
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_FALSE(font.DeleteObject());
    EXPECT_EQ(font.m_hObject, nullptr);
}

} // namespace
