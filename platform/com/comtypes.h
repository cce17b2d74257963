#pragma once
// The scalar types of the component model: HRESULT and its values, GUIDs (class and interface ids) and
// their text form, dispatch ids, wide characters.
#include <string>
#include <string_view>

#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

typedef LONG HRESULT;
typedef LONG DISPID;
typedef LONG MEMBERID;
typedef DWORD LCID;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef wchar_t OLECHAR; // the wide character of the platform (WCHAR)
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif
#ifndef STDAPI
#define STDAPI extern "C" HRESULT
#endif

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_CODE(hr) (static_cast<HRESULT>(hr) & 0xFFFF)

// Windows' values, so a code read from a log means what it means there.
#define S_OK (static_cast<HRESULT>(0x00000000))
#define S_FALSE (static_cast<HRESULT>(0x00000001))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_ABORT (static_cast<HRESULT>(0x80004004u))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))
#define CLASS_E_CLASSNOTAVAILABLE (static_cast<HRESULT>(0x80040111u))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#define REGDB_E_WRITEREGDB (static_cast<HRESULT>(0x80040151u))
#define TYPE_E_REGISTRYACCESS (static_cast<HRESULT>(0x8002801Cu))
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3u))
#define CO_E_DLLNOTFOUND (static_cast<HRESULT>(0x800401F8u))
#define CO_E_ERRORINDLL (static_cast<HRESULT>(0x800401F9u))
#define CONNECT_E_NOCONNECTION (static_cast<HRESULT>(0x80040200u))
#define CONNECT_E_ADVISELIMIT (static_cast<HRESULT>(0x80040201u))
#define CONNECT_E_CANNOTCONNECT (static_cast<HRESULT>(0x80040202u))
#define RPC_E_DISCONNECTED (static_cast<HRESULT>(0x80010108u))
#define RPC_E_WRONG_THREAD (static_cast<HRESULT>(0x8001010Eu))
#define RPC_S_CALLPENDING (static_cast<HRESULT>(0x80010115u))
#define DISP_E_UNKNOWNINTERFACE (static_cast<HRESULT>(0x80020001u))
#define DISP_E_MEMBERNOTFOUND (static_cast<HRESULT>(0x80020003u))
#define DISP_E_PARAMNOTFOUND (static_cast<HRESULT>(0x80020004u))
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005u))
#define DISP_E_UNKNOWNNAME (static_cast<HRESULT>(0x80020006u))
#define DISP_E_NONAMEDARGS (static_cast<HRESULT>(0x80020007u))
#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008u))
#define DISP_E_EXCEPTION (static_cast<HRESULT>(0x80020009u))
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000Au))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000Bu))
#define DISP_E_PARAMNOTOPTIONAL (static_cast<HRESULT>(0x8002000Fu))
#define DISP_E_BADPARAMCOUNT (static_cast<HRESULT>(0x8002000Eu))

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return IsEqualGUID(a, b);
}
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}

PLATFORM_API extern const GUID GUID_NULL;

// Dispatch ids with a fixed meaning.
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)
// The stock members of a control.
#define DISPID_REFRESH (-550)
#define DISPID_ABOUTBOX (-552)
// The stock events of a control.
#define DISPID_CLICK (-600)
#define DISPID_DBLCLICK (-601)
#define DISPID_KEYDOWN (-602)
#define DISPID_KEYPRESS (-603)
#define DISPID_KEYUP (-604)
#define DISPID_MOUSEDOWN (-605)
#define DISPID_MOUSEMOVE (-606)
#define DISPID_MOUSEUP (-607)

// Text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, hexadecimal in either case).
// CO_E_CLASSSTRING (the GUID zeroed) for anything else.
PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// Writes the braced upper-case form and its NUL; the characters written with the NUL, 0 when cchMax < 39.
PLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR text, int cchMax);

namespace com {
// The same parsing and formatting on narrow text (manifests, registry values).
PLATFORM_API bool GuidFromString(std::string_view text, GUID& guid);
PLATFORM_API std::string GuidToString(REFGUID guid);
} // namespace com
