#pragma once
// A host's event sink: typed handlers per event of a table (tags made by GALDRIC_EVENT_TAGS), connected
// to a control's connection point. Events without a handler are accepted and ignored; arguments that do
// not match the event's table give DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH to the control, never a
// call with wrong values.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "platform/com/comptr.h"
#include "platform/com/dispatch_table.h"

class PLATFORM_API CEventSink : public IDispatch {
public:
    // Made with one reference, which its maker releases.
    static CEventSink* Create(REFIID events);

    template <class E> void On(typename E::Handler handler) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_handlers[E::dispid] = [handler](DISPPARAMS* dp, UINT* argErr) {
            return E::Decode(handler, dp, argErr);
        };
    }

    // Connects to the control's connection point for the events; one control at a time.
    HRESULT Connect(IUnknown* control);
    HRESULT Disconnect();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;

private:
    explicit CEventSink(REFIID events) : m_events(events) {}
    virtual ~CEventSink();

    using Decoder = std::function<HRESULT(DISPPARAMS*, UINT*)>;
    std::atomic<ULONG> m_refs{1};
    const IID m_events;
    std::mutex m_lock;
    std::map<DISPID, Decoder> m_handlers;
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};
