/*
 * Maps 8-bit display samples through a fixed table and tells from the registry whether the monitor
 * counts as calibrated. That answer is kept in one atomic shared by all threads, filled by the
 * first read and emptied by the reset. Applying the table never consults the answer, so the caller
 * must check it first.
 */
#include "pixels/MonitorCorrection.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "dicomlib/CKXRegKey.h"
#include "platform/win32/cp1252_literal.h"

// clang-format off
const BYTE MonitorCorrectionTable[256] = {
    0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 10, 11, 11, 12, 13, 13, 14, 14, 15,
    15, 16, 16, 17, 17, 18, 19, 19, 20, 20, 21, 21, 22, 23, 23, 24, 25, 25, 26, 26, 27, 28, 28, 29, 30,
    30, 31, 31, 32, 33, 33, 34, 35, 35, 36, 37, 37, 38, 39, 39, 40, 41, 41, 42, 43, 43, 44, 45, 45, 46,
    47, 47, 48, 49, 49, 50, 51, 51, 52, 53, 54, 54, 55, 56, 56, 57, 58, 58, 59, 60, 61, 61, 62, 63, 64,
    64, 65, 66, 67, 67, 68, 69, 70, 70, 71, 72, 73, 73, 74, 75, 76, 76, 77, 78, 79, 80, 80, 81, 82, 83,
    84, 84, 85, 86, 87, 88, 89, 89, 90, 91, 92, 93, 94, 95, 95, 96, 97, 98, 99, 100, 101, 101, 102,
    103, 104, 105, 106, 107, 108, 109, 110, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
    122, 123, 124, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140,
    141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 155, 156, 157, 158, 159, 161, 162,
    163, 165, 166, 167, 169, 170, 172, 173, 175, 176, 178, 180, 182, 183, 185, 187, 189, 191, 193, 195,
    197, 199, 202, 204, 206, 209, 211, 213, 216, 218, 221, 223, 226, 228, 231, 234, 236, 239, 242, 244,
    247, 250, 252, 255,
};
// clang-format on

namespace {

// -1 until read. Two threads may read at once: both store the same answer.
std::atomic<int> s_calibrated{-1};

} // namespace

int ReadMonitorCalibration() {
    int value = s_calibrated.load(std::memory_order_relaxed);
    // Only -1 means unread, so a cached 0 also returns here without touching the registry.
    if (value != -1)
        return value;
    // Set before the try so that a throw keeps 1; only the exact text "0" changes it, "00" does
    // not.
    value = 1;
    try {
        CKXRegKey key((std::string(kProductRegKey) + "\\" + "Générale"_cp1252).c_str());
        std::unique_ptr<char[]> text = key.ReadString("DicomPart14CalibratedMonitor");
        if (text && std::strcmp(text.get(), "0") == 0)
            value = 0;
    } catch (const std::exception&) {
        // an unreadable value leaves the monitor calibrated
    }
    // A failed read is cached too, so a later registry change stays unseen until
    // ForgetMonitorCalibration. Relaxed order suffices because no other data is published with
    // this value.
    s_calibrated.store(value, std::memory_order_relaxed);
    return value;
}

void ForgetMonitorCalibration() {
    s_calibrated.store(-1, std::memory_order_relaxed);
}

// Works in place, so run it once per buffer: a sample of 10 becomes 6, and a second pass would
// make it 4. Invalid views and other sample formats are left untouched without notice.
void ApplyMonitorCorrection(const ImageView& view) {
    if (!view.IsValid() || view.Format() != SampleFormat::U8)
        return;
    for (uint32_t r = 0; r < view.Height(); ++r) {
        uint8_t* row = view.Row<uint8_t>(r);
        for (uint32_t c = 0; c < view.Width(); ++c)
            row[c] = MonitorCorrectionTable[row[c]];
    }
}
