#pragma once
// A control: a window with a dispatch interface made from its table, an event interface its host's sinks
// connect to, and the stock mouse events.
//
// Controls are apartment-threaded. The thread that creates a control owns it: every dispatch call made
// on another thread is carried to the owner thread and run there, the caller waiting as SendMessage
// waits (serving what is sent to its own thread meanwhile). A thread that must wait for a worker which
// may call its controls waits through CoWaitForMultipleHandles, which serves those calls. Events fire on
// the owner thread, synchronously; a sink may call the control back from inside an event.
//
// Stock events, for the controls whose event table lists them: MouseDown and MouseUp (button, shift, x, y)
// for every button, MouseMove (buttons held, shift, x, y), Click after the left button went down and up
// in the control, DblClick on a double click (then MouseUp, without a second Click), in that order.
// Button: 1 left, 2 right, 4 middle. Shift: 1 Shift, 2 Ctrl, 4 Alt. Positions are client pixels. An event
// fires after the control's own handler of the message has run, so the control is consistent by then.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/dispatch_table.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/sync.h"

// A control's properties going to a store, coming from one, or back to their defaults. The hosts keep no
// property store, so the exchange carries the properties' version alone: a save records the version, a load
// gives the version the store held, a reset (CResetPropExchange) loads nothing and gives the default.
class PLATFORM_API CPropExchange {
public:
    // An exchange that saves.
    CPropExchange() = default;
    // An exchange that loads what a store held, written with `storedVersion`.
    explicit CPropExchange(DWORD storedVersion) : m_loading(TRUE), m_stored(TRUE), m_version(storedVersion) {}
    virtual ~CPropExchange() = default;

    BOOL IsLoading() const { return m_loading; }
    // The version saved, or the one the store held.
    DWORD GetVersion() const { return m_version; }
    // Loading: versionLoaded becomes the stored version, or versionDefault when nothing was stored. Saving:
    // versionDefault is recorded when `convert` (the properties are written in the current form), else
    // versionLoaded. TRUE.
    virtual BOOL ExchangeVersion(DWORD& versionLoaded, DWORD versionDefault, BOOL convert);

protected:
    // A load from no store.
    struct NothingStored {};
    explicit CPropExchange(NothingStored) : m_loading(TRUE) {}

private:
    BOOL m_loading = FALSE;
    BOOL m_stored = FALSE;
    DWORD m_version = 0;
};

// The exchange of a reset: every property takes its default.
class PLATFORM_API CResetPropExchange : public CPropExchange {
public:
    CResetPropExchange() : CPropExchange(NothingStored{}) {}
};

// How a host makes a control's window and takes it down again (the in-place activation of the control).
struct IOleControlWindow : IUnknown {
    // A child window of `parent` at `rect` (the parent's client coordinates) with the id, WS_CHILD added to
    // `style`. E_UNEXPECTED when the window exists already, E_FAIL when it cannot be made.
    virtual HRESULT STDMETHODCALLTYPE CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style,
                                                          HWND* hwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE DestroyControlWindow() = 0;
};
PLATFORM_API extern const IID IID_IOleControlWindow;

class PLATFORM_API COleControl : public CWnd,
                                 public IDispatch,
                                 public IConnectionPointContainer,
                                 public IOleControlWindow {
public:
    COleControl();
    ~COleControl() override;
    COleControl(const COleControl&) = delete;
    COleControl& operator=(const COleControl&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // The last release destroys the window and the object, on the owner thread.
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;

    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    HRESULT STDMETHODCALLTYPE CreateControlWindow(HWND parent, const RECT* rect, UINT id, DWORD style,
                                                  HWND* hwnd) override;
    HRESULT STDMETHODCALLTYPE DestroyControlWindow() override;

    // Made from the control's tables (GALDRIC_DISPATCH_MAP, GALDRIC_EVENT_MAP).
    virtual const com::DispEntry* GetDispatchMap(UINT& count) const = 0;
    virtual const com::DispMember* GetEventMap(UINT& count) const;
    virtual const IID& GetEventIID() const;

    // Calls every connected sink with the event's arguments (a parameter string as InvokeHelper takes),
    // in the order they connected; a sink that fails is logged and the others still called.
    void FireEvent(DISPID dispid, const BYTE* pbParams, ...);
    BOOL HasEvent(DISPID dispid) const;

    // The control's persistent properties through the exchange; the base keeps no stock property.
    virtual void DoPropExchange(CPropExchange* pPX);
    // Every property back to its default (DoPropExchange with a reset exchange), the window repainted. A
    // new control is reset before its window is made, as a container does for a control it creates.
    virtual void OnResetState();
    // The version of the properties last loaded or reset; 0 before any.
    DWORD GetVersionLoaded() const { return m_dwVersionLoaded; }

    DWORD GetOwnerThreadId() const { return m_ownerThread; }
    // Controls alive in this process (a module may unload when its own count is 0).
    static LONG LiveObjects();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A control that gives the stock mouse events its own meaning fires them itself: off, input fires none.
    void SetStockMouseEvents(bool fromInput) { m_stockMouseFromInput = fromInput; }
    // The control's version through the exchange (DoPropExchange calls it first): ExchangeVersion with the
    // version loaded. TRUE.
    BOOL ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);

private:
    class ConnectionPoint;
    struct Sink {
        DWORD cookie;
        IDispatch* dispatch;
    };

    void FireStockMouse(UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT InvokeHere(DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                       UINT* puArgErr);

    std::atomic<ULONG> m_refs{1};
    const DWORD m_ownerThread;
    HWND m_apartment;
    std::unique_ptr<ConnectionPoint> m_point;
    std::mutex m_sinkLock;
    std::vector<Sink> m_sinks;
    DWORD m_nextCookie = 1;
    bool m_leftDown = false;
    bool m_afterDblClk = false;
    bool m_stockMouseFromInput = true;
    bool m_stateInitialized = false;
    DWORD m_dwVersionLoaded = 0;
};

// Waits for any one of the handles, serving meanwhile the calls and messages other threads send to this
// thread (so a worker calling this thread's controls completes). S_OK with *lpdwindex the handle's index,
// RPC_S_CALLPENDING after the timeout (INFINITE: none). Only a wait for any handle is offered
// (E_INVALIDARG for COWAIT_WAITALL), at most MAXIMUM_WAIT_OBJECTS - 1 handles.
#define COWAIT_DEFAULT 0
#define COWAIT_WAITALL 1
PLATFORM_API HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles,
                                              const HANDLE* pHandles, LPDWORD lpdwindex);

namespace com {
// Runs fn(context) on the thread that owns the apartment window, the caller waiting as SendMessage
// waits; FALSE when that thread or its window is gone (fn did not run).
PLATFORM_API BOOL RunInApartment(HWND apartment, void (*fn)(void* context), void* context);
// The calling thread's apartment window, made at first use; it lives as long as the thread.
PLATFORM_API HWND ApartmentWindow();
} // namespace com
