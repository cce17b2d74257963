// The control base: reference counting, dispatch through the control's map on its own thread, event
// sinks, its window and the stock mouse events.
#include <cstdarg>

#include "platform/com/detail/com_log.h"
#include "platform/com/olectl.h"
#include "platform/ui/input.h"
#include "platform/win32/threads.h"

const IID IID_IOleControlWindow = {
    0x6A1C2F47, 0x93D0, 0x4B8E, {0x9C, 0x11, 0x52, 0x7E, 0x0B, 0xA4, 0x3D, 0x61}};

namespace {

std::atomic<LONG> s_liveObjects{0};

} // namespace

// The control's one connection point, for its event interface; it lives inside the control and counts
// its references there.
class COleControl::ConnectionPoint final : public IConnectionPoint {
public:
    explicit ConnectionPoint(COleControl& owner) : m_owner(owner) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The point has no count of its own. A host that holds only the point therefore keeps the
    // whole control alive, and the last Release here can delete the control with the point in it.
    ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override {
        if (!pIID)
            return E_POINTER;
        *pIID = m_owner.GetEventIID();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
        if (!pUnkSink || !pdwCookie)
            return E_POINTER;
        *pdwCookie = 0;
        IDispatch* sink = nullptr;
        // Prefers the event interface and falls back to plain IDispatch. The reference
        // QueryInterface gives is the one m_sinks keeps until Unadvise or the control's destructor
        // releases it.
        if (FAILED(pUnkSink->QueryInterface(m_owner.GetEventIID(), reinterpret_cast<void**>(&sink))) &&
            FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard<std::mutex> guard(m_owner.m_sinkLock);
        try {
            m_owner.m_sinks.push_back(Sink{m_owner.m_nextCookie, sink});
        } catch (const std::bad_alloc&) {
            sink->Release();
            return E_OUTOFMEMORY;
        }
        *pdwCookie = m_owner.m_nextCookie++;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override {
        IDispatch* sink = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_owner.m_sinkLock);
            for (auto it = m_owner.m_sinks.begin(); it != m_owner.m_sinks.end(); ++it)
                if (it->cookie == dwCookie) {
                    sink = it->dispatch;
                    m_owner.m_sinks.erase(it);
                    break;
                }
        }
        if (!sink)
            return CONNECT_E_NOCONNECTION;
        sink->Release(); // outside the lock: the sink may go away and call back
        return S_OK;
    }

private:
    COleControl& m_owner;
};

// The creating thread becomes the owner: Invoke and the final delete are carried to it through
// m_apartment, and creating or destroying the window is refused on other threads.
COleControl::COleControl()
    : m_ownerThread(GetCurrentThreadId()), m_apartment(com::ApartmentWindow()),
      m_point(std::make_unique<ConnectionPoint>(*this)) {
    ++s_liveObjects;
}

COleControl::~COleControl() {
    // The list is emptied under the lock and released outside it, as a sink's Release can run
    // foreign code.
    std::vector<Sink> sinks;
    {
        std::lock_guard<std::mutex> guard(m_sinkLock);
        sinks.swap(m_sinks);
    }
    for (const Sink& s : sinks)
        s.dispatch->Release();
    --s_liveObjects;
}

LONG COleControl::LiveObjects() {
    return s_liveObjects.load();
}

HRESULT COleControl::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // Each interface needs its own cast, since the bases sit at different addresses. IUnknown gets
    // the IDispatch pointer, so that repeated queries give one identity.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch))
        *ppvObject = static_cast<IDispatch*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer))
        *ppvObject = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(riid, IID_IOleControlWindow))
        *ppvObject = static_cast<IOleControlWindow*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG COleControl::AddRef() {
    return ++m_refs;
}

// left is tested rather than m_refs: once the count is dropped, another thread may delete the
// object. The thread that takes it to zero deletes here if it is the owner, or has the owner do
// so, because a window must be destroyed on its own thread. If the owner is gone, the window
// handle is detached first so that CWnd's destructor does not try to destroy it.
ULONG COleControl::Release() {
    const ULONG left = --m_refs;
    if (left != 0)
        return left;
    if (GetCurrentThreadId() == m_ownerThread) {
        delete this; // the CWnd part destroys the window still attached
    } else if (!com::RunInApartment(
                   m_apartment, [](void* self) { delete static_cast<COleControl*>(self); }, this)) {
        // The owner thread is gone, and its windows with it: only the object is left.
        if (m_hWnd)
            Detach();
        delete this;
    }
    return 0;
}

HRESULT COleControl::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControl::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    UINT count = 0;
    const com::DispEntry* entries = GetDispatchMap(count);
    return com::IdsOfNames(entries, count, rgszNames, cNames, rgDispId);
}

namespace {

// The arguments and result slots of one Invoke on their way to the owner thread. Invoke sets hr to
// RPC_E_DISCONNECTED beforehand, which is what its caller gets if the call never runs.
struct CarriedInvoke {
    COleControl* control;
    DISPID dispid;
    WORD flags;
    DISPPARAMS* params;
    VARIANT* result;
    UINT* argErr;
    HRESULT hr;
};

} // namespace

HRESULT COleControl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                            VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) {
    if (GetCurrentThreadId() == m_ownerThread)
        return InvokeHere(dispIdMember, wFlags, pDispParams, pVarResult, puArgErr);
    // Another thread: the call runs on the owner thread while this one waits. The arguments stay in this
    // thread's frame meanwhile, which is what lets them go by pointer.
    CarriedInvoke call{this, dispIdMember, wFlags, pDispParams, pVarResult, puArgErr, RPC_E_DISCONNECTED};
    AddRef();
    const BOOL ran = com::RunInApartment(
        m_apartment,
        [](void* context) {
            auto* c = static_cast<CarriedInvoke*>(context);
            c->hr = c->control->InvokeHere(c->dispid, c->flags, c->params, c->result, c->argErr);
        },
        &call);
    // May drop the last reference, so the lines below use locals and no member.
    Release();
    if (!ran)
        com::ComLog("Invoke: the thread of the control is gone (dispid %d)", static_cast<int>(dispIdMember));
    return call.hr;
}

HRESULT COleControl::InvokeHere(DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams,
                                VARIANT* pVarResult, UINT* puArgErr) {
    UINT count = 0;
    const com::DispEntry* entries = GetDispatchMap(count);
    // The object must outlive a member that releases the host's last reference through an event.
    AddRef();
    const HRESULT hr =
        com::InvokeFromMap(entries, count, this, dispIdMember, wFlags, pDispParams, pVarResult, puArgErr);
    Release();
    return hr;
}

HRESULT COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    // A control without events keeps the default GUID_NULL from GetEventIID; the first test stops
    // a query for GUID_NULL from matching it.
    if (IsEqualIID(riid, GUID_NULL) || !IsEqualIID(riid, GetEventIID()))
        return CONNECT_E_NOCONNECTION;
    *ppCP = m_point.get();
    // The point shares the control's count, so this is the reference the caller gives back through
    // the point's Release.
    AddRef();
    return S_OK;
}

// The default is an empty event map, with which HasEvent is false for any id. A control with
// events overrides this and GetEventIID together: the map decides which stock events fire, the id
// lets sinks connect.
const com::DispMember* COleControl::GetEventMap(UINT& count) const {
    count = 0;
    return nullptr;
}

const IID& COleControl::GetEventIID() const {
    return GUID_NULL;
}

BOOL COleControl::HasEvent(DISPID dispid) const {
    UINT count = 0;
    const com::DispMember* events = GetEventMap(count);
    for (UINT i = 0; i < count; ++i)
        if (events[i].dispid == dispid)
            return TRUE;
    return FALSE;
}

// Calls the connected sinks one after another on the calling thread, in the order they were
// connected. pbParams describes the types of the variable arguments, so the two must agree or the
// list is misread. With no sinks it returns before touching the arguments.
void COleControl::FireEvent(DISPID dispid, const BYTE* pbParams, ...) {
    std::vector<IDispatch*> sinks;
    {
        std::lock_guard<std::mutex> guard(m_sinkLock);
        if (m_sinks.empty())
            return;
        // A snapshot is taken so that no sink is called under m_sinkLock: a handler may call
        // Advise or Unadvise, which lock it.
        for (const Sink& s : m_sinks) {
            s.dispatch->AddRef(); // a sink disconnected by another sink's handler is still called safely
            sinks.push_back(s.dispatch);
        }
    }
    VARIANT args[com::kMaxParams];
    UINT count = 0;
    va_list list;
    va_start(list, pbParams);
    HRESULT hr = com::BuildArguments(pbParams, list, args, count);
    va_end(list);
    if (FAILED(hr)) {
        com::ComLog("FireEvent: bad parameter list for event %d", static_cast<int>(dispid));
    } else {
        // The control may be released by a handler: it stays alive until every sink has been called.
        AddRef();
        for (IDispatch* sink : sinks) {
            DISPPARAMS dp{args, nullptr, count, 0};
            UINT argErr = 0;
            hr = sink->Invoke(dispid, GUID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, &argErr);
            if (FAILED(hr) && hr != DISP_E_MEMBERNOTFOUND)
                com::ComLog("FireEvent: a sink failed event %d with 0x%08X", static_cast<int>(dispid),
                            static_cast<unsigned>(hr));
        }
        com::ClearArguments(args, static_cast<int>(count));
        for (IDispatch* sink : sinks)
            sink->Release();
        // Comes last because it may delete the control; no member is touched after it.
        Release();
        return;
    }
    for (IDispatch* sink : sinks)
        sink->Release();
}

HRESULT COleControl::CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style, HWND* hwnd) {
    if (!rect || !hwnd)
        return E_POINTER;
    *hwnd = nullptr;
    if (m_hWnd)
        return E_UNEXPECTED;
    if (GetCurrentThreadId() != m_ownerThread)
        return RPC_E_WRONG_THREAD;
    // The properties get their defaults before the window exists, so messages sent during creation
    // find them set.
    if (!m_stateInitialized)
        OnResetState();
    // Double clicks are stock events: the class must ask for them.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, "", style | WS_CHILD, *rect, CWnd::FromHandle(parent), id))
        return E_FAIL;
    *hwnd = m_hWnd;
    return S_OK;
}

void COleControl::DoPropExchange(CPropExchange*) {}

void COleControl::OnResetState() {
    m_stateInitialized = true;
    CResetPropExchange reset;
    DoPropExchange(&reset);
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert) {
    return pPX ? pPX->ExchangeVersion(m_dwVersionLoaded, dwVersionDefault, bConvert) : FALSE;
}

BOOL CPropExchange::ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL convert) {
    // Loading reports the stored version, or the default when nothing was stored. Saving takes the
    // default if convert is set, else keeps the version loaded: with 1 loaded and 2 as default,
    // convert gives 2 and no convert gives 1.
    if (m_loading)
        versionLoaded = m_stored ? m_version : versionDefault;
    else
        m_version = convert ? versionDefault : versionLoaded;
    return TRUE;
}

HRESULT COleControl::DestroyControlWindow() {
    // No window counts as already done, hence S_FALSE, a success code. DestroyWindow works only on
    // the thread that created the window.
    if (!m_hWnd)
        return S_FALSE;
    if (GetCurrentThreadId() != m_ownerThread)
        return RPC_E_WRONG_THREAD;
    return DestroyWindow() ? S_OK : E_FAIL;
}

LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    AddRef(); // a handler or a sink may release the control
    // The mouse activates the control it presses on: the focus comes first, so the control's focus handling
    // has run when its button handler sees the press.
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) && m_hWnd &&
        ::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // Stock events come after the control's own handling. m_hWnd is read again because that
    // handling may have destroyed the window. The range covers moves and the left, right and
    // middle buttons, and ends before the wheel.
    if (m_hWnd && m_stockMouseFromInput && message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK)
        FireStockMouse(message, wParam, lParam);
    Release();
    return result;
}

void COleControl::FireStockMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast to SHORT keeps the sign: with the mouse captured, a point left of the window can
    // arrive as 0xFFF6, which is -10 and not 65526.
    const auto x = static_cast<LONG>(static_cast<SHORT>(LOWORD(lParam)));
    const auto y = static_cast<LONG>(static_cast<SHORT>(HIWORD(lParam)));
    // The bits add up: Shift is 1, Ctrl 2, Alt 4, so Shift with Alt gives 5. wParam does not carry
    // Alt, so it is asked from the keyboard state.
    const SHORT shift = static_cast<SHORT>(((wParam & MK_SHIFT) ? 1 : 0) | ((wParam & MK_CONTROL) ? 2 : 0) |
                                           ((GetKeyState(VK_MENU) < 0) ? 4 : 0));
    SHORT button = 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        button = 1;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        button = 2;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        button = 4;
        break;
    default:
        break;
    }
    switch (message) {
    case WM_MOUSEMOVE: {
        // The move event reports the buttons held, as a sum: left and right together give 1 + 2 =
        // 3. The press and release events report the single button that changed.
        const SHORT held =
            static_cast<SHORT>(((wParam & MK_LBUTTON) ? 1 : 0) | ((wParam & MK_RBUTTON) ? 2 : 0) |
                               ((wParam & MK_MBUTTON) ? 4 : 0));
        if (HasEvent(DISPID_MOUSEMOVE))
            FireEvent(DISPID_MOUSEMOVE,
                      reinterpret_cast<const BYTE*>(VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS), held,
                      shift, x, y);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Only the left button takes part in click tracking; other presses leave a pending left
        // click intact.
        if (button == 1) {
            m_leftDown = true;
            m_afterDblClk = false;
        }
        if (HasEvent(DISPID_MOUSEDOWN))
            FireEvent(DISPID_MOUSEDOWN,
                      reinterpret_cast<const BYTE*>(VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS), button,
                      shift, x, y);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        // Worked out before the flags are cleared and before MouseUp handlers run. The press must
        // have reached this control, so a release after a press elsewhere is no click. Down, up,
        // double click, up gives one Click and one DblClick: the second up finds m_afterDblClk
        // set.
        const bool click = button == 1 && m_leftDown && !m_afterDblClk;
        if (button == 1) {
            m_leftDown = false;
            m_afterDblClk = false;
        }
        if (HasEvent(DISPID_MOUSEUP))
            FireEvent(DISPID_MOUSEUP,
                      reinterpret_cast<const BYTE*>(VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS), button,
                      shift, x, y);
        if (click && m_hWnd && HasEvent(DISPID_CLICK))
            FireEvent(DISPID_CLICK, reinterpret_cast<const BYTE*>(VTS_NONE));
        break;
    }
    case WM_LBUTTONDBLCLK:
        m_leftDown = true;
        m_afterDblClk = true;
        if (HasEvent(DISPID_DBLCLICK))
            FireEvent(DISPID_DBLCLICK, reinterpret_cast<const BYTE*>(VTS_NONE));
        break;
    default:
        break;
    }
}
