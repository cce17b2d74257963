#pragma once
// The host's record that AppliqContrast1 reads by address: a window shared between viewports. Only the
// fields the control reads are named; the host's other data come first and are not interpreted.
#include <cstddef>
#include <cstdint>

struct HostWindowRecord {
    static constexpr std::size_t kSeriesUidChars = 68; // up to 64 characters and the terminator
    static constexpr std::size_t kSeriesUidLength = 64;

    char m_hostData[276];
    int32_t m_centre;
    int32_t m_width;
    char m_seriesUid[kSeriesUidChars]; // need not be terminated: read up to kSeriesUidLength
    int32_t m_shared;                  // nonzero: the window goes to every print cell
};

static_assert(offsetof(HostWindowRecord, m_centre) == 276);
static_assert(offsetof(HostWindowRecord, m_width) == 280);
static_assert(offsetof(HostWindowRecord, m_seriesUid) == 284);
static_assert(offsetof(HostWindowRecord, m_shared) == 352);
