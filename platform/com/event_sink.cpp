/*
 * Passes a control's events to host handlers through a plain IDispatch. Connect finds the
 * control's connection point and advises this object on it; the control then calls Invoke, which
 * looks the event up in the handler map and runs its decoder. While connected, sink and point hold
 * references to one another, so a host calls Disconnect before its final Release.
 */
#include "platform/com/event_sink.h"

CEventSink* CEventSink::Create(REFIID events) {
    return new (std::nothrow) CEventSink(events);
}

CEventSink::~CEventSink() = default;

HRESULT CEventSink::Connect(IUnknown* control) {
    if (!control)
        return E_POINTER;
    if (m_point)
        return CONNECT_E_ADVISELIMIT;
    CComPtr<IConnectionPointContainer> container;
    HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr))
        return CONNECT_E_CANNOTCONNECT;
    CComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(m_events, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Advise(static_cast<IDispatch*>(this), &m_cookie);
    if (SUCCEEDED(hr))
        m_point = point;
    return hr;
}

HRESULT CEventSink::Disconnect() {
    if (!m_point)
        return CONNECT_E_NOCONNECTION;
    // Both members are emptied before Unadvise, which may drop the last reference to this sink;
    // the local pointer keeps the point alive and no member is read afterwards.
    CComPtr<IConnectionPoint> point = std::move(m_point);
    return point->Unadvise(std::exchange(m_cookie, 0));
}

HRESULT CEventSink::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return E_POINTER;
    // The event interface gets the IDispatch pointer too, since events arrive through Invoke.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, m_events)) {
        *ppvObject = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CEventSink::AddRef() {
    return ++m_refs;
}

ULONG CEventSink::Release() {
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CEventSink::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT CEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) {
    for (UINT i = 0; rgDispId && i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CEventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) {
    if (pVarResult)
        VariantInit(pVarResult);
    Decoder decoder;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_handlers.find(dispIdMember);
        if (it == m_handlers.end())
            return S_OK; // an event the host does not handle
        // Copied so that the call runs unlocked: the handler may call On, which takes the same
        // non-recursive mutex, and may even replace its own entry.
        decoder = it->second;
    }
    AddRef(); // a handler may disconnect and release this sink
    const HRESULT hr = decoder(pDispParams, puArgErr);
    Release();
    return hr;
}
