// VARIANT lifetime and the coercions of dispatch arguments.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/com/unknwn.h"
#include "platform/win32/codepage.h"

namespace {

// Compares the whole vt, so a VT_BYREF variant never counts as an owner: what it points to belongs
// to somebody else.
bool Owns(VARTYPE vt) {
    return vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN;
}

// Judges the base type alone, so VT_BYREF | VT_I4 passes just as VT_I4 does. VariantClear and
// VariantCopy use it to refuse a garbage vt before they touch the payload.
bool Known(VARTYPE vt) {
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI1:
    case VT_I8:
        return true;
    case VT_VARIANT:
        return (vt & VT_BYREF) != 0; // a VARIANT is only ever reached through a reference
    default:
        return false;
    }
}

bool IsNumeric(VARTYPE vt) {
    return vt == VT_I2 || vt == VT_I4 || vt == VT_R4 || vt == VT_R8 || vt == VT_BOOL || vt == VT_UI1 ||
           vt == VT_I8 || vt == VT_ERROR;
}

// A number held exactly enough for every conversion: integers as 64 bits, reals as double.
struct Number {
    // Picks which of i and d holds the value. A default Number is the integer 0, which is what
    // VT_EMPTY converts to.
    bool real = false;
    LONGLONG i = 0;
    double d = 0;
};

// Expects a variant that is already dereferenced and numeric; other types fall through to the
// integer 0.
Number NumberOf(const VARIANT& v) {
    Number n;
    switch (v.vt) {
    case VT_I2:
        n.i = v.iVal;
        break;
    case VT_I4:
        n.i = v.lVal;
        break;
    case VT_ERROR:
        n.i = v.scode;
        break;
    case VT_UI1:
        n.i = v.bVal;
        break;
    case VT_I8:
        n.i = v.llVal;
        break;
    case VT_BOOL:
        // Any nonzero boolVal becomes -1, the value of VARIANT_TRUE, so a boolean stored as 1
        // converts like a proper one.
        n.i = v.boolVal ? -1 : 0;
        break;
    case VT_R4:
        n.real = true;
        n.d = v.fltVal;
        break;
    case VT_R8:
        n.real = true;
        n.d = v.dblVal;
        break;
    default:
        break;
    }
    return n;
}

// Text to a number, as the C locale writes numbers; "True" and "False" too, for booleans.
HRESULT ParseNumber(BSTR text, Number& n) {
    std::string narrow = com::Cp1252FromBstr(text);
    while (!narrow.empty() && (narrow.back() == ' ' || narrow.back() == '\t'))
        narrow.pop_back();
    std::size_t start = narrow.find_first_not_of(" \t");
    if (start == std::string::npos)
        return DISP_E_TYPEMISMATCH;
    narrow.erase(0, start);
    if (Cp1252EqualNoCase(narrow, "true")) {
        n.i = -1;
        return S_OK;
    }
    if (Cp1252EqualNoCase(narrow, "false")) {
        n.i = 0;
        return S_OK;
    }
    const char* begin = narrow.c_str();
    char* end = nullptr;
    errno = 0;
    // The integer parse goes first because a double is exact only to 53 bits: "9007199254740993"
    // would end in 992 after strtod. "12.5" stops at the point, fails the end check and is parsed
    // again as a real.
    const long long asInteger = std::strtoll(begin, &end, 10);
    if (end && *end == '\0' && end != begin) {
        if (errno == ERANGE)
            return DISP_E_OVERFLOW;
        n.i = asInteger;
        return S_OK;
    }
    errno = 0;
    const double asReal = std::strtod(begin, &end);
    if (!end || *end != '\0' || end == begin || std::isnan(asReal))
        return DISP_E_TYPEMISMATCH;
    // strtod may report ERANGE for underflow too, so the result must also be infinite: "1e999"
    // overflows, while "1e-999" keeps the tiny value or zero that strtod returned.
    if (errno == ERANGE && std::isinf(asReal))
        return DISP_E_OVERFLOW;
    n.real = true;
    n.d = asReal;
    return S_OK;
}

// Rounding comes before the range check of T, so for VT_UI1 255.4 becomes 255 and fits, while
// 255.5 becomes 256 and overflows. out is written only on success.
template <typename T> HRESULT ToInteger(const Number& n, T& out) {
    LONGLONG value = n.i;
    if (n.real) {
        // Windows rounds half to even; the default rounding mode does the same.
        const double r = std::nearbyint(n.d);
        // The range test is negated so that NaN, which fails both comparisons, is refused too. The
        // upper bound is exclusive because 2^63 is exact as a double but one more than a LONGLONG
        // holds, and casting it would be undefined.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            return DISP_E_OVERFLOW;
        value = static_cast<LONGLONG>(r);
    }
    if (value < static_cast<LONGLONG>(std::numeric_limits<T>::min()) ||
        value > static_cast<LONGLONG>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(value);
    return S_OK;
}

double ToReal(const Number& n) {
    return n.real ? n.d : static_cast<double>(n.i);
}

HRESULT NumberToVariant(const Number& n, VARTYPE vt, VARIANT& out) {
    // The type is set before the conversion can fail, so after an error out may have the new vt
    // without a converted payload and has to be discarded, as VariantChangeType does.
    out.vt = vt;
    switch (vt) {
    case VT_I2:
        return ToInteger(n, out.iVal);
    case VT_I4:
        return ToInteger(n, out.lVal);
    case VT_UI1:
        return ToInteger(n, out.bVal);
    case VT_I8:
        return ToInteger(n, out.llVal);
    case VT_ERROR:
        return ToInteger(n, out.scode);
    case VT_BOOL:
        // Tests the real itself, not its rounded value, so 0.3 is true although it would be 0 as
        // an integer.
        out.boolVal = (n.real ? n.d != 0.0 : n.i != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_R8:
        out.dblVal = ToReal(n);
        return S_OK;
    case VT_R4: {
        const double d = ToReal(n);
        // Only finite values can overflow here; infinities and NaN have a float form and pass
        // through.
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT NumberToText(const VARIANT& v, USHORT flags, VARIANT& out) {
    char text[64];
    switch (v.vt) {
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            std::snprintf(text, sizeof text, "%s", v.boolVal ? "True" : "False");
        else
            std::snprintf(text, sizeof text, "%d", v.boolVal ? -1 : 0);
        break;
    case VT_R4:
        // Seven digits for a float and fifteen for a double hide the binary residue: 0.1f prints
        // as "0.1", not "0.1000000015".
        std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v.fltVal));
        break;
    case VT_R8:
        std::snprintf(text, sizeof text, "%.15g", v.dblVal);
        break;
    default:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(NumberOf(v).i));
        break;
    }
    BSTR bstr = com::BstrFromCp1252(text, std::char_traits<char>::length(text));
    if (!bstr)
        return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = bstr;
    return S_OK;
}

// The value a reference points to, as a variant that owns nothing (a shallow view).
HRESULT Dereference(const VARIANT& src, VARIANT& view) {
    VariantInit(&view);
    if (!(src.vt & VT_BYREF)) {
        view = src;
        return S_OK;
    }
    const auto base = static_cast<VARTYPE>(src.vt & ~VT_BYREF);
    if (!src.byref)
        return E_POINTER;
    view.vt = base;
    switch (base) {
    case VT_I2:
        view.iVal = *src.piVal;
        break;
    case VT_I4:
    case VT_ERROR:
        view.lVal = *src.plVal;
        break;
    case VT_UI1:
        view.bVal = *src.pbVal;
        break;
    case VT_I8:
        view.llVal = *src.pllVal;
        break;
    case VT_R4:
        view.fltVal = *src.pfltVal;
        break;
    case VT_R8:
        view.dblVal = *src.pdblVal;
        break;
    case VT_BOOL:
        view.boolVal = *src.pboolVal;
        break;
    case VT_BSTR:
        view.bstrVal = *src.pbstrVal;
        break;
    case VT_DISPATCH:
        view.pdispVal = *src.ppdispVal;
        break;
    case VT_UNKNOWN:
        view.punkVal = *src.ppunkVal;
        break;
    case VT_VARIANT:
        // One level only: a reference to a reference is not an argument any caller makes.
        if (src.pvarVal->vt & VT_BYREF)
            return DISP_E_TYPEMISMATCH;
        view = *src.pvarVal;
        break;
    // VT_EMPTY and VT_NULL combined with VT_BYREF end here: Known lets them through, but there is
    // no value to read.
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

} // namespace

// Releases nothing, so it is for fresh storage or for a variant whose payload has already been
// given up.
void VariantInit(VARIANTARG* v) {
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v)
        return E_INVALIDARG;
    if (!Known(v->vt))
        return DISP_E_BADVARTYPE;
    // The comparisons use the full vt, so clearing a VT_BYREF variant only resets it and leaves
    // the referenced value alone. The reset at the end also makes a second clear harmless.
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal)
        v->punkVal->Release();
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!Known(src->vt))
        return DISP_E_BADVARTYPE;
    if (dest == src)
        return S_OK;
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        // Copies by stored length, not up to the first null, so a BSTR with embedded nulls
        // survives whole.
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
        src->punkVal->AddRef();
    }
    // dest is cleared only once the copy owns its own string or reference. A failed allocation
    // thus leaves dest intact, and an object kept alive only by dest is not destroyed before
    // AddRef.
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!Known(src->vt))
        return DISP_E_BADVARTYPE;
    VARIANT view;
    const HRESULT hr = Dereference(*src, view);
    if (FAILED(hr))
        return hr;
    // Works with dest equal to src, since VariantCopy duplicates the view's payload before it
    // clears dest.
    return VariantCopy(dest, &view);
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!Known(src->vt) || !Known(vt) || (vt & VT_BYREF))
        return DISP_E_BADVARTYPE;
    VARIANT from;
    HRESULT hr = Dereference(*src, from);
    if (FAILED(hr))
        return hr;
    VARIANT out;
    VariantInit(&out);
    // An equal type comes first, which is the one way VT_NULL converts to anything but VT_EMPTY:
    // VT_NULL to VT_I4 is a type mismatch.
    if (from.vt == vt) {
        hr = VariantCopy(&out, &from);
    } else if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if (from.vt == VT_EMPTY && IsNumeric(vt)) {
        hr = NumberToVariant(Number{}, vt, out);
    } else if (from.vt == VT_EMPTY && vt == VT_BSTR) {
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(nullptr, 0);
        hr = out.bstrVal ? S_OK : E_OUTOFMEMORY;
    } else if (IsNumeric(from.vt) && IsNumeric(vt)) {
        hr = NumberToVariant(NumberOf(from), vt, out);
    } else if (IsNumeric(from.vt) && vt == VT_BSTR) {
        hr = NumberToText(from, flags, out);
    } else if (from.vt == VT_BSTR && IsNumeric(vt)) {
        Number n;
        hr = ParseNumber(from.bstrVal, n);
        // Parsing and narrowing fail separately: "40000" parses, then overflows VT_I2, while
        // "12.5" parses as a real and becomes 12.
        if (SUCCEEDED(hr))
            hr = NumberToVariant(n, vt, out);
    } else if ((from.vt == VT_DISPATCH || from.vt == VT_UNKNOWN) && (vt == VT_DISPATCH || vt == VT_UNKNOWN)) {
        out.vt = vt;
        out.punkVal = nullptr;
        // A null interface pointer converts to a null one of the other type. Otherwise
        // QueryInterface supplies the reference that out then owns.
        hr = from.punkVal ? from.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                         reinterpret_cast<void**>(&out.punkVal))
                          : S_OK;
        if (FAILED(hr))
            hr = DISP_E_TYPEMISMATCH;
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        // dest has not been touched yet, so a failed conversion leaves it as it was.
        if (Owns(out.vt) && out.llVal)
            VariantClear(&out);
        return hr;
    }
    // dest may be src itself: the result is complete before dest is cleared.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    *dest = out;
    return S_OK;
}
