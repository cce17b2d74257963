#pragma once
// The value representation of an element: a 32-bit code held by every element, with the letters used in
// explicit-VR headers, listings and the dictionary file.
#include <cstdint>

enum VRCode : std::int32_t {
    VR_OB = 0,
    VR_OW = 1,
    VR_UN = 2,
    VR_SQ = 3,
    VR_OF = 4,
    VR_AE = 5,
    VR_AS = 6,
    VR_AT = 7,
    VR_CS = 8,
    VR_DA = 9,
    VR_DS = 10,
    VR_DT = 11,
    VR_FL = 12,
    VR_FD = 13,
    VR_IS = 14,
    VR_LO = 15,
    VR_LT = 16,
    VR_PN = 17,
    VR_SH = 18,
    VR_SL = 19,
    VR_SS = 20,
    VR_ST = 21,
    VR_TM = 22,
    VR_UI = 23,
    VR_UL = 24,
    VR_US = 25,
    VR_UT = 26,
    // Items and delimiters (group FFFE): no letters, always a 32-bit length.
    VR_ITEM = 27,
};

namespace vrcode_detail {
inline constexpr char kLetters[27][3] = {"OB", "OW", "UN", "SQ", "OF", "AE", "AS", "AT", "CS",
                                         "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN",
                                         "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US", "UT"};
// Nominal maximum lengths of codes 5 to 26; -2 means no limit. They only size the buffers of DA, DT, TM, UI.
inline constexpr std::int32_t kNominalMax[27] = {0,  0,  0,     0,  0,  16, 4, 4,    16, 10, 16, 26, 4, 8,
                                                 12, 16, 10240, 64, 16, 4,  2, 1024, 16, 64, 4,  2,  -2};
} // namespace vrcode_detail

// The two letters of a code, "NA" for any other code (items included).
constexpr const char* VRCodeText(std::int32_t vr) {
    return vr >= 0 && vr < 27 ? vrcode_detail::kLetters[vr] : "NA";
}

// The code named by two letters, or -1 when they name none of the 27 codes.
constexpr std::int32_t VRCodeFromLetters(char first, char second) {
    for (std::int32_t i = 0; i < 27; ++i)
        if (vrcode_detail::kLetters[i][0] == first && vrcode_detail::kLetters[i][1] == second)
            return i;
    return -1;
}

// OB, OW, UN, SQ, OF and UT: 12-byte explicit-VR header (2 reserved bytes and a 32-bit length).
constexpr bool IsLongVR(std::int32_t vr) {
    return vr == VR_OB || vr == VR_OW || vr == VR_UN || vr == VR_SQ || vr == VR_OF || vr == VR_UT;
}

// The nominal maximum length stored in an element read from a file (codes 5 to 26), 0 for the others.
constexpr std::int32_t VRNominalMaxLength(std::int32_t vr) {
    return vr >= 5 && vr < 27 ? vrcode_detail::kNominalMax[vr] : 0;
}
