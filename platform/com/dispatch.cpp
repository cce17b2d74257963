// Calls by dispatch id: argument checks and coercion on the control's side, argument building from
// parameter strings on the caller's side.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/com/detail/com_log.h"
#include "platform/com/dispatch_table.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/win32/codepage.h"

namespace com {

// Both ends of a dispatch call meet here through VARIANT arrays. On the caller's side
// InvokeHelperV builds arguments from a parameter string, calls Invoke, clears the arguments and
// converts the result for its C++ destination. On the control's side InvokeFromMap picks a thunk
// by dispid and kind of call, has the arguments coerced into declared order, runs the thunk and
// clears the coerced copies. DISPPARAMS holds arguments last first while thunks read them first
// first, so both sides reverse the index.
void ComLog(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer message to 511 characters and still terminates it.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    winui::DiagnosticLine(line);
}

// Needs room in `out` for params.count entries. The count is checked before anything is written,
// so cArgs is a valid bound for both arrays in the loops below.
HRESULT CoerceArguments(const ParamList& params, const DISPPARAMS* dp, bool propertyPut, VARIANT* out,
                        UINT* argErr) {
    const UINT cArgs = dp ? dp->cArgs : 0;
    const UINT cNamed = dp ? dp->cNamedArgs : 0;
    if (cArgs > 0 && !dp->rgvarg)
        return E_INVALIDARG;
    if (propertyPut) {
        // The value comes as the named argument DISPID_PROPERTYPUT, after an indexed property's index.
        if (cArgs != params.count)
            return DISP_E_BADPARAMCOUNT;
        if (cNamed != 1 || !dp->rgdispidNamedArgs || dp->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else {
        if (cNamed != 0)
            return DISP_E_NONAMEDARGS;
        if (cArgs != params.count)
            return DISP_E_BADPARAMCOUNT;
    }
    for (UINT i = 0; i < cArgs; ++i)
        VariantInit(&out[i]);
    for (UINT i = 0; i < cArgs; ++i) {
        // With three arguments, parameter 0 is read from rgvarg[2] and parameter 2 from rgvarg[0].
        const UINT at = cArgs - 1 - i; // arguments come last first
        const VARIANT& arg = dp->rgvarg[at];
        const VARTYPE want = params.types[i];
        HRESULT hr = S_OK;
        if (want & VT_BYREF) {
            // The callee writes through the reference: only one of the exact type will do.
            if (arg.vt == want && arg.byref) {
                // A shallow copy: the pointer still refers to the caller's variable, so the
                // callee's write lands there.
                out[i] = arg;
            } else if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal && arg.pvarVal->vt == want &&
                       arg.pvarVal->byref) {
                // The reference may itself sit in a variant passed by reference; one such level is
                // unwrapped.
                out[i] = *arg.pvarVal;
            } else {
                hr = DISP_E_TYPEMISMATCH;
            }
        } else if (want == VT_VARIANT) {
            // Follows a reference to its value, so the callee gets a copy that ClearArguments can
            // free.
            hr = VariantCopyInd(&out[i], &arg);
        } else {
            hr = VariantChangeType(&out[i], &arg, 0, want);
            // Callers see one error for an argument that does not fit: 70000 for a VT_I2 parameter
            // overflows and is reported as a type mismatch.
            if (hr == DISP_E_BADVARTYPE || hr == DISP_E_OVERFLOW || hr == E_POINTER)
                hr = DISP_E_TYPEMISMATCH;
        }
        if (FAILED(hr)) {
            // Only the entries before i hold finished values; they are released here, so the
            // caller has nothing to clear.
            ClearArguments(out, static_cast<int>(i));
            // The index is a position in rgvarg, not in the parameter list: a bad first argument
            // of three reports 2.
            if (argErr)
                *argErr = at;
            return hr;
        }
    }
    return S_OK;
}

// References are skipped because what they point to belongs to the caller.
void ClearArguments(VARIANT* args, int count) {
    for (int i = 0; i < count; ++i)
        if (!(args[i].vt & VT_BYREF))
            VariantClear(&args[i]);
}

HRESULT InvokeFromMap(const DispEntry* entries, UINT count, void* object, DISPID dispid, WORD flags,
                      DISPPARAMS* dp, VARIANT* result, UINT* argErr) {
    const DispEntry* entry = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (entries[i].member.dispid == dispid) {
            entry = &entries[i];
            break;
        }
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    const MemberKind kind = entry->member.kind;
    // Either put flag selects the put path, whatever other flags are set.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    MemberThunk thunk = nullptr;
    ParamList params;
    if (put) {
        if (kind != MemberKind::Property || !entry->put)
            return DISP_E_MEMBERNOTFOUND;
        thunk = entry->put;
        params = entry->member.params; // an indexed property's index, then the value
        // The value needs one more slot, so a property with kMaxParams indexes cannot be put.
        if (params.count >= kMaxParams)
            return DISP_E_BADPARAMCOUNT;
        // For a VT_BSTR property indexed by VT_I2 the list becomes {VT_I2, VT_BSTR}: the thunk
        // finds the index in args[0] and the value in args[1].
        params.types[params.count++] = entry->member.type;
    } else if (kind == MemberKind::Method && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        thunk = entry->call;
        params = entry->member.params;
    } else if ((kind == MemberKind::Property || kind == MemberKind::PropertyGet) &&
               (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) {
        thunk = entry->call;
        params = entry->member.params;
    } else {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (!thunk)
        return DISP_E_MEMBERNOTFOUND;
    VARIANT args[kMaxParams];
    HRESULT hr = CoerceArguments(params, dp, put, args, argErr);
    if (FAILED(hr))
        return hr;
    // Reached only once the arguments fit; earlier failures leave the caller's result untouched.
    if (result)
        VariantInit(result);
    try {
        hr = thunk(object, args, result);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY; // a string argument's narrow copy
    }
    ClearArguments(args, params.count);
    return hr;
}

HRESULT IdsOfNames(const DispEntry* entries, UINT count, LPOLESTR* names, UINT nameCount, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    // One unknown name fails the whole call, yet the ids that were found stay filled in.
    HRESULT hr = S_OK;
    for (UINT n = 0; n < nameCount; ++n) {
        ids[n] = DISPID_UNKNOWN;
        const BSTR name = names[n];
        std::string narrow;
        for (std::size_t i = 0; name && name[i] && i < 256; ++i)
            narrow.push_back(name[i] < 0x100 ? static_cast<char>(name[i]) : '?');
        // Only the member name is looked up; further names (parameter names) are not known.
        if (n == 0)
            for (UINT i = 0; i < count; ++i)
                if (Cp1252EqualNoCase(narrow, entries[i].member.name)) {
                    ids[n] = entries[i].member.dispid;
                    break;
                }
        if (ids[n] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Fills rgvarg from its end and owns what it stores, references aside. The count stays 0 until
// everything succeeded, so clearing `count` entries is right after failure too.
HRESULT BuildArguments(const BYTE* info, va_list args, VARIANT* rgvarg, UINT& count) {
    count = 0;
    const std::size_t n = info ? std::strlen(reinterpret_cast<const char*>(info)) : 0;
    if (n > static_cast<std::size_t>(kMaxParams))
        return E_INVALIDARG;
    for (std::size_t i = 0; i < n; ++i) {
        VARIANT& v = rgvarg[n - 1 - i];
        VariantInit(&v);
        const VARTYPE vt = VtOfVts(info[i]);
        HRESULT hr = S_OK;
        if (vt & VT_BYREF) {
            switch (vt & VT_TYPEMASK) {
            case VT_I2:
            case VT_I4:
            case VT_R4:
            case VT_R8:
            case VT_I8:
            case VT_BSTR:
                v.vt = vt;
                // Stored unchecked; CoerceArguments later refuses a null reference as a type
                // mismatch.
                v.byref = va_arg(args, void*);
                break;
            default:
                hr = E_INVALIDARG;
            }
        } else {
            switch (vt) {
            case VT_UI1:
                v.vt = VT_UI1;
                // Types narrower than int arrive as int in a variable argument list, and float
                // arrives as double; reading them under their own type would be undefined.
                v.bVal = static_cast<BYTE>(va_arg(args, int));
                break;
            case VT_I2:
                v.vt = VT_I2;
                v.iVal = static_cast<SHORT>(va_arg(args, int));
                break;
            case VT_I4:
                v.vt = VT_I4;
                v.lVal = va_arg(args, LONG);
                break;
            case VT_R4:
                v.vt = VT_R4;
                v.fltVal = static_cast<FLOAT>(va_arg(args, double));
                break;
            case VT_R8:
                v.vt = VT_R8;
                v.dblVal = va_arg(args, double);
                break;
            case VT_BOOL:
                v.vt = VT_BOOL;
                // Any nonzero int becomes VARIANT_TRUE, which is -1 and not 1.
                v.boolVal = va_arg(args, int) ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_I8:
                v.vt = VT_I8;
                v.llVal = va_arg(args, LONGLONG);
                break;
            case VT_BSTR: {
                const char* text = va_arg(args, const char*);
                v.vt = VT_BSTR;
                v.bstrVal = BstrFromCp1252(text, text ? std::strlen(text) : 0);
                if (!v.bstrVal) {
                    // Keeps the entry from claiming a string it does not have.
                    v.vt = VT_EMPTY;
                    hr = E_OUTOFMEMORY;
                }
                break;
            }
            case VT_DISPATCH:
            case VT_UNKNOWN:
                v.vt = vt;
                v.punkVal = va_arg(args, IUnknown*);
                // Balances the Release that VariantClear performs when the arguments are cleared.
                if (v.punkVal)
                    v.punkVal->AddRef();
                break;
            case VT_VARIANT: {
                const VARIANT* from = va_arg(args, const VARIANT*);
                hr = from ? VariantCopy(&v, from) : E_POINTER;
                break;
            }
            default:
                hr = E_INVALIDARG;
            }
        }
        if (FAILED(hr)) {
            // If the third of three arguments fails, rgvarg[2] and rgvarg[1] are released;
            // rgvarg[0] is the failed one.
            for (std::size_t k = 0; k < i; ++k)
                ClearArguments(&rgvarg[n - 1 - k], 1);
            return hr;
        }
    }
    count = static_cast<UINT>(n);
    return S_OK;
}

namespace {

// Converts the result in place before writing, so a failed conversion leaves pvRet as it was. The
// caller still clears `result` afterwards, so whatever is handed over must first be detached from
// it.
HRESULT StoreReturn(VARIANT& result, VARTYPE vtRet, void* pvRet) {
    if (vtRet == VT_VARIANT) {
        *static_cast<VARIANT*>(pvRet) = result; // ownership passes to the caller
        // Without this reset the later VariantClear would free contents the caller now owns.
        VariantInit(&result);
        return S_OK;
    }
    HRESULT hr = VariantChangeType(&result, &result, 0, vtRet);
    if (FAILED(hr))
        return hr;
    switch (vtRet) {
    case VT_UI1:
        *static_cast<BYTE*>(pvRet) = result.bVal;
        break;
    case VT_I2:
        *static_cast<SHORT*>(pvRet) = result.iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(pvRet) = result.lVal;
        break;
    case VT_R4:
        *static_cast<FLOAT*>(pvRet) = result.fltVal;
        break;
    case VT_R8:
        *static_cast<double*>(pvRet) = result.dblVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal ? TRUE : FALSE;
        break;
    case VT_I8:
        *static_cast<LONGLONG*>(pvRet) = result.llVal;
        break;
    // Assigns to an existing CString, so pvRet must point to a constructed one; the BSTR stays in
    // `result` and is freed with it.
    case VT_BSTR:
        *static_cast<CString*>(pvRet) = CString(Cp1252FromBstr(result.bstrVal));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        *static_cast<IUnknown**>(pvRet) = result.punkVal; // the reference passes to the caller
        VariantInit(&result);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

} // namespace

HRESULT InvokeHelperV(IDispatch* dispatch, DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet,
                      const BYTE* info, va_list args) {
    if (!dispatch) {
        ComLog("InvokeHelper: no control for dispid %d", static_cast<int>(dispid));
        return E_POINTER;
    }
    VARIANT argv[kMaxParams];
    UINT count = 0;
    HRESULT hr = BuildArguments(info, args, argv, count);
    if (FAILED(hr)) {
        ComLog("InvokeHelper: bad parameter list for dispid %d", static_cast<int>(dispid));
        return hr;
    }
    // dp keeps a pointer to this variable, so it must outlive the Invoke call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{argv, nullptr, count, 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // The name applies to rgvarg[0], the last argument built, so a put passes its indexes
        // first and the value last.
        dp.rgdispidNamedArgs = &named;
        dp.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 0;
    // A result is requested only when there is somewhere to store it.
    hr = dispatch->Invoke(dispid, GUID_NULL, 0, flags, &dp, vtRet != VT_EMPTY && pvRet ? &result : nullptr,
                          nullptr, &argErr);
    // The arguments are released whether or not the call succeeded.
    ClearArguments(argv, static_cast<int>(count));
    if (SUCCEEDED(hr) && vtRet != VT_EMPTY && pvRet)
        hr = StoreReturn(result, vtRet, pvRet);
    // Frees what StoreReturn did not hand over, such as a string already copied or a value that
    // would not convert.
    VariantClear(&result);
    if (FAILED(hr))
        ComLog("InvokeHelper: dispid %d failed with 0x%08X", static_cast<int>(dispid),
               static_cast<unsigned>(hr));
    return hr;
}

} // namespace com
