// BSTR strings, GUID text and the VARIANT coercions that dispatch arguments go through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/com/unknwn.h"
#include "platform/mfc/CString.h"

namespace {

// Owns a BSTR for the length of a scope. A VARIANT pointed at b only borrows it and must not be
// cleared, or the string would be freed twice.
struct Bstr {
    explicit Bstr(const char* text) : b(com::BstrFromCp1252(text, std::strlen(text))) {}
    ~Bstr() { SysFreeString(b); }
    BSTR b;
};

TEST(Bstr, LengthPrefixedWithEmbeddedNulsAndATerminator) {
    const OLECHAR text[] = {L'a', 0, L'b'};
    // The length is passed, so the zero in the middle counts as text instead of ending it.
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 3u * sizeof(OLECHAR));
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], L'b');
    // The terminator lies just past the counted length and is not part of it.
    EXPECT_EQ(b[3], 0);
    // Replaces the string through the pointer, so b may hold a new address afterwards and only
    // that one is freed.
    EXPECT_TRUE(SysReAllocString(&b, L"longer text"));
    EXPECT_EQ(SysStringLen(b), 11u);
    SysFreeString(b);

    // Null is a valid empty BSTR: it has length 0 and may be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // A byte count beyond 32 bits is refused rather than wrapped.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000u), nullptr);
}

TEST(Bstr, NarrowTextRoundTripsThroughWindows1252) {
    const CString text("Caf\xe9 \x80 5\xb0"); // e acute, the euro sign, degree
    BSTR b = text.AllocSysString();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 9u);
    EXPECT_EQ(b[3], L'\u00e9');
    // Byte 0x80 becomes U+20AC, which shows a real Windows-1252 table at work; merely widening
    // bytes would pass for 0xE9 but not here.
    EXPECT_EQ(b[5], L'\u20ac');
    EXPECT_EQ(com::Cp1252FromBstr(b), std::string(text.GetString()));
    SysFreeString(b);
    // U+4E2D has no place in Windows-1252, so it comes back as a question mark.
    const OLECHAR cjk[] = {L'x', 0x4E2D, 0};
    BSTR other = SysAllocString(cjk);
    EXPECT_EQ(com::Cp1252FromBstr(other), "x?");
    SysFreeString(other);
}

TEST(Guid, TextFormParsesEitherCaseAndRejectsEverythingElse) {
    GUID g;
    ASSERT_TRUE(com::GuidFromString("{0123abcd-4567-89AB-cdef-0011223344FF}", g));
    EXPECT_EQ(g.Data1, 0x0123ABCDu);
    EXPECT_EQ(g.Data2, 0x4567);
    EXPECT_EQ(g.Data3, 0x89AB);
    // The last eight bytes are read in text order, so the fourth group, "cdef", supplies the first
    // two.
    EXPECT_EQ(g.Data4[0], 0xCD);
    EXPECT_EQ(g.Data4[7], 0xFF);
    EXPECT_EQ(com::GuidToString(g), "{0123ABCD-4567-89AB-CDEF-0011223344FF}");
    // In turn: nothing, no braces, a digit short, a letter that is not hexadecimal, a wrong
    // separator and text after the closing brace.
    for (const char* bad :
         {"", "0123abcd-4567-89AB-cdef-0011223344FF", "{0123abcd-4567-89AB-cdef-0011223344F}",
          "{0123abcd-4567-89AB-cdef-0011223344FG}", "{0123abcd+4567-89AB-cdef-0011223344FF}",
          "{0123abcd-4567-89AB-cdef-0011223344FF}x"}) {
        EXPECT_FALSE(com::GuidFromString(bad, g)) << bad;
        // A failed parse clears the result. In the first round g still holds the id parsed above,
        // so the clearing really shows.
        EXPECT_TRUE(IsEqualGUID(g, GUID_NULL)) << bad;
    }
    // The text form has 38 characters, and the terminator makes 39. With room for only 38 the call
    // below returns 0.
    OLECHAR wide[39];
    EXPECT_EQ(StringFromGUID2(IID_IDispatch, wide, 39), 39);
    CLSID back;
    EXPECT_EQ(CLSIDFromString(wide, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, IID_IDispatch));
    EXPECT_EQ(StringFromGUID2(IID_IDispatch, wide, 38), 0);
    EXPECT_EQ(CLSIDFromString(L"{nope}", &back), CO_E_CLASSSTRING);
}

// Builds a number of the given type from a double, so that one table can cover them all. Any
// nonzero value becomes VARIANT_TRUE. A type without a case here gets its tag but no value.
VARIANT Make(VARTYPE vt, double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
    case VT_I2:
        v.iVal = static_cast<SHORT>(value);
        break;
    case VT_I4:
        v.lVal = static_cast<LONG>(value);
        break;
    case VT_I8:
        v.llVal = static_cast<LONGLONG>(value);
        break;
    case VT_R4:
        v.fltVal = static_cast<float>(value);
        break;
    case VT_R8:
        v.dblVal = value;
        break;
    case VT_BOOL:
        v.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        break;
    }
    return v;
}

// Reads the number back as a double, a boolean as its raw -1 or 0. Other types give NaN, which
// equals nothing, so a comparison with an unexpected type fails.
double Value(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_I8:
        return static_cast<double>(v.llVal);
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        return NAN;
    }
}

// One coercion and its outcome; out is compared only when hr is a success.
struct NumberCase {
    VARTYPE from;
    double in;
    VARTYPE to;
    HRESULT hr;
    double out;
};

TEST(Variant, NumbersCoerceWithRoundingAndOverflow) {
    // Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Values beyond the target's
    // range are refused, not wrapped: 40000 is above the 32767 of VT_I2, and 3e10 is too large for
    // VT_I4 yet fits VT_I8.
    const NumberCase cases[] = {
        {VT_I2, -7, VT_I4, S_OK, -7},
        {VT_I4, 40000, VT_I2, DISP_E_OVERFLOW, 0},
        {VT_I4, -32768, VT_I2, S_OK, -32768},
        {VT_R8, 2.5, VT_I4, S_OK, 2}, // half to even
        {VT_R8, 3.5, VT_I4, S_OK, 4},
        {VT_R8, -2.5, VT_I2, S_OK, -2},
        {VT_R8, 3e10, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_R8, 3e10, VT_I8, S_OK, 3e10},
        {VT_R8, 1e300, VT_R4, DISP_E_OVERFLOW, 0},
        {VT_R4, 0.5, VT_R8, S_OK, 0.5},
        {VT_I4, 5, VT_BOOL, S_OK, VARIANT_TRUE},
        {VT_R8, 0, VT_BOOL, S_OK, VARIANT_FALSE},
        {VT_BOOL, 1, VT_I4, S_OK, -1},
        {VT_I8, 5e9, VT_I4, DISP_E_OVERFLOW, 0},
    };
    for (const NumberCase& c : cases) {
        VARIANT src = Make(c.from, c.in);
        // Starts with a known value, so a refused coercion can be shown to leave its destination
        // alone.
        VARIANT dst = Make(VT_I4, 99);
        const HRESULT hr = VariantChangeType(&dst, &src, 0, c.to);
        EXPECT_EQ(hr, c.hr) << c.from << " " << c.in << " -> " << c.to;
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(dst.vt, c.to);
            EXPECT_EQ(Value(dst), c.out) << c.from << " " << c.in << " -> " << c.to;
        } else {
            EXPECT_EQ(dst.vt, VT_I4); // left as it was
            EXPECT_EQ(dst.lVal, 99);
        }
    }
}

TEST(Variant, TextCoercesToAndFromNumbers) {
    // Surrounding spaces are accepted but trailing letters are not: "12abc" is a mismatch rather
    // than 12. Text that is a number but too large gives the overflow code instead. "2.5" rounds
    // to even, as a double does.
    struct Case {
        const char* text;
        VARTYPE to;
        HRESULT hr;
        double out;
    } cases[] = {
        {" 42 ", VT_I4, S_OK, 42},
        {"-1.5", VT_R8, S_OK, -1.5},
        {"2.5", VT_I2, S_OK, 2},
        {"true", VT_BOOL, S_OK, VARIANT_TRUE},
        {"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"99999999999999999999999", VT_I8, DISP_E_OVERFLOW, 0},
        {"70000", VT_I2, DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        Bstr text(c.text);
        VARIANT src;
        VariantInit(&src);
        src.vt = VT_BSTR;
        // Borrowed from the holder above, which frees it; that is why src is not cleared.
        src.bstrVal = text.b;
        VARIANT dst;
        VariantInit(&dst);
        EXPECT_EQ(VariantChangeType(&dst, &src, 0, c.to), c.hr) << c.text;
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(Value(dst), c.out) << c.text;
        }
    }
    // A true boolean becomes "-1", its numeric value, unless VARIANT_ALPHABOOL asks for the word.
    struct Back {
        VARIANT v;
        USHORT flags;
        const char* text;
    } backs[] = {{Make(VT_I4, -12), 0, "-12"},
                 {Make(VT_R8, 0.25), 0, "0.25"},
                 {Make(VT_BOOL, 1), 0, "-1"},
                 {Make(VT_BOOL, 1), VARIANT_ALPHABOOL, "True"},
                 {Make(VT_I8, 6e9), 0, "6000000000"}};
    for (Back& b : backs) {
        // In place, as callers coerce an argument where it lies.
        ASSERT_EQ(VariantChangeType(&b.v, &b.v, b.flags, VT_BSTR), S_OK);
        EXPECT_EQ(com::Cp1252FromBstr(b.v.bstrVal), b.text);
        // The coercion left a new BSTR in the variant, and this frees it.
        VariantClear(&b.v);
    }
}

TEST(Variant, ReferencesAreFollowedAndInterfacesOrEmptiesConvertOnlyWhereMeaningful) {
    LONG target = 1234;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &target;
    VARIANT dst;
    VariantInit(&dst);
    ASSERT_EQ(VariantChangeType(&dst, &ref, 0, VT_R8), S_OK);
    EXPECT_EQ(dst.dblVal, 1234.0);
    // The copy follows the reference: it takes the value 1234 and loses the VT_BYREF flag, so it
    // no longer depends on target.
    ASSERT_EQ(VariantCopyInd(&dst, &ref), S_OK);
    EXPECT_EQ(dst.vt, VT_I4);

    VARIANT empty;
    VariantInit(&empty);
    // An empty variant counts as zero or as empty text, depending on the type asked for.
    ASSERT_EQ(VariantChangeType(&dst, &empty, 0, VT_I2), S_OK);
    EXPECT_EQ(dst.iVal, 0);
    ASSERT_EQ(VariantChangeType(&dst, &empty, 0, VT_BSTR), S_OK);
    EXPECT_EQ(SysStringLen(dst.bstrVal), 0u);
    VariantClear(&dst);

    VARIANT disp;
    VariantInit(&disp);
    disp.vt = VT_DISPATCH;
    // Even a null interface is a type mismatch for a number, not a zero.
    disp.pdispVal = nullptr;
    EXPECT_EQ(VariantChangeType(&dst, &disp, 0, VT_I4), DISP_E_TYPEMISMATCH);
    VARIANT num = Make(VT_I4, 1);
    EXPECT_EQ(VariantChangeType(&dst, &num, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    // A type number that does not exist has its own code, distinct from the mismatch between two
    // known types.
    EXPECT_EQ(VariantChangeType(&dst, &num, 0, static_cast<VARTYPE>(0x77)), DISP_E_BADVARTYPE);
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x77;
    // Clearing also checks the type, since it decides what has to be freed.
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(Variant, CopyDuplicatesTheStringAndClearFreesIt) {
    Bstr text("copied");
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_BSTR;
    // A second allocation, so that src owns its string and may be cleared while the holder frees
    // its own.
    src.bstrVal = SysAllocString(text.b);
    VARIANT dst = Make(VT_I4, 3);
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    // Compares addresses, not text: a shared pointer would be freed twice by the two clears.
    EXPECT_NE(dst.bstrVal, src.bstrVal);
    EXPECT_EQ(com::Cp1252FromBstr(dst.bstrVal), "copied");
    EXPECT_EQ(VariantClear(&src), S_OK);
    EXPECT_EQ(src.vt, VT_EMPTY);
    // Read again after the source is gone, which works only if the copy stands on its own.
    EXPECT_EQ(com::Cp1252FromBstr(dst.bstrVal), "copied");
    VariantClear(&dst);
}

} // namespace
