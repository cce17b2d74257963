#pragma once
// Automation values: BSTR strings and VARIANTs with the coercions that dispatch calls make.
//
// A BSTR points at its first character; the 32-bit byte length lies just before it and a NUL character
// just after the last, so a BSTR may be read as a C string and may also hold embedded NULs.
//
// The pointer-sized integer is VT_I8 (llVal): a member that carries an address passes it as VT_I8, so a
// 64-bit address survives every hop.
#include "platform/com/comtypes.h"

struct IUnknown;
struct IDispatch;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_I8 = 20,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

// Flags of VariantChangeType: booleans become "True"/"False" instead of "-1"/"0".
#define VARIANT_ALPHABOOL 0x02

typedef struct tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
static_assert(sizeof(VARIANT) == 16, "a VARIANT is 16 bytes on a 64-bit build");

// ---- BSTR ----
// A copy of the NUL-terminated text; nullptr for nullptr or without memory.
PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
// `length` characters from `text` (uninitialised when text is nullptr) and a NUL; nullptr without memory or
// when the length does not fit the 32-bit byte count.
PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Replaces *bstr by a copy of the text; FALSE (and *bstr unchanged) without memory.
PLATFORM_API BOOL SysReAllocString(BSTR* bstr, const OLECHAR* text);
PLATFORM_API BOOL SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
// nullptr is accepted and ignored.
PLATFORM_API void SysFreeString(BSTR bstr);
// Characters, embedded NULs included; 0 for nullptr.
PLATFORM_API UINT SysStringLen(BSTR bstr);
PLATFORM_API UINT SysStringByteLen(BSTR bstr);

namespace com {
// Conversions at the boundary between the system's narrow Windows-1252 text and BSTRs. Characters that
// Windows-1252 cannot hold become '?'.
PLATFORM_API BSTR BstrFromCp1252(const char* text, std::size_t length);
PLATFORM_API std::string Cp1252FromBstr(BSTR bstr);
} // namespace com

// ---- VARIANT ----
PLATFORM_API void VariantInit(VARIANTARG* v);
// Frees what the variant owns (a BSTR, an interface reference) and leaves it VT_EMPTY. A reference
// (VT_BYREF) owns nothing. DISP_E_BADVARTYPE for a type this layer does not know, the variant untouched.
PLATFORM_API HRESULT VariantClear(VARIANTARG* v);
// dest is cleared, then takes a deep copy of src (a new BSTR, an added reference).
PLATFORM_API HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// As VariantCopy, with a reference replaced by the value it points to.
PLATFORM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// dest (which may be src) gets src coerced to vt; a reference is followed first. Numbers convert among
// themselves (reals round half to even; DISP_E_OVERFLOW out of range), to and from text (C locale;
// DISP_E_TYPEMISMATCH when the text is no number) and to VT_BOOL (nonzero is VARIANT_TRUE); VT_EMPTY
// gives 0 or ""; interfaces convert between VT_UNKNOWN and VT_DISPATCH through QueryInterface. Anything
// else is DISP_E_TYPEMISMATCH. On failure dest is left as it was.
PLATFORM_API HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
