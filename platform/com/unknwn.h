#pragma once
// The interfaces of in-process components: reference counting and interface discovery (IUnknown), calls by
// dispatch id (IDispatch), class objects (IClassFactory) and event connections (connection points).
//
// An object lives while it has references: AddRef and Release are atomic and return the new count (for
// information only); the last Release deletes it. A method that hands out an interface pointer adds a
// reference for the caller.
#include "platform/com/oleauto.h"

PLATFORM_API extern const IID IID_IUnknown;
PLATFORM_API extern const IID IID_IDispatch;
PLATFORM_API extern const IID IID_IClassFactory;
PLATFORM_API extern const IID IID_IConnectionPointContainer;
PLATFORM_API extern const IID IID_IConnectionPoint;

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default; // only Release deletes
};
typedef IUnknown* LPUNKNOWN;

// Invoke flags.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

// The arguments of a call, last argument first (rgvarg[cArgs - 1] is the first one). A property put
// carries its value as one named argument, DISPID_PROPERTYPUT.
typedef struct tagDISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

// Filled by a member that fails with DISP_E_EXCEPTION.
typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(struct tagEXCEPINFO*);
    HRESULT scode;
} EXCEPINFO;

struct ITypeInfo; // type libraries are not provided: GetTypeInfo answers E_NOTIMPL

struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    // Names compare ignoring case; DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN) for one not found.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                    DISPID* rgDispId) = 0;
    // On DISP_E_TYPEMISMATCH and DISP_E_PARAMNOTFOUND, *puArgErr is the index in rgvarg of the bad argument.
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};
typedef IDispatch* LPDISPATCH;

struct IClassFactory : IUnknown {
    // CLASS_E_NOAGGREGATION when an outer object is given: aggregation is not supported.
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};

struct IConnectionPoint;

struct IConnectionPointContainer : IUnknown {
    // CONNECT_E_NOCONNECTION when the object fires no such event interface.
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) = 0;
    // The sink must answer the connection's event interface (or IDispatch); the point keeps a reference
    // until Unadvise. The cookie is never 0.
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) = 0;
};

// What a component module exports (looked up by name after loading it).
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID rclsid, REFIID riid, void** ppv);
typedef HRESULT (*LPFNCANUNLOADNOW)();
typedef HRESULT (*LPFNREGISTERSERVER)();
