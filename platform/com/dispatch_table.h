#pragma once
// Dispatch interfaces described by one table each, from which everything else is generated.
//
// A table is an X-macro: a macro taking a row macro X and applying it to every member, one row per line
// (each line but the last continued with a backslash):
//     #define MY_DISPATCH(X)
//         X(1, Method, Add, VT_I4, VT_I2, VT_I4)
//         X(2, Property, Caption, VT_BSTR)
//         X(3, PropertyGet, Count, VT_I4)
// with the row X(dispid, kind, Name, return or property type, parameter types...). Kinds: Method,
// Property (get and put; parameter types of a property are its index, before the value), PropertyGet
// (read only), Event. Types are VT_ codes; VT_BYREF | VT_x passes a
// pointer. From the one table come:
//   - the member descriptions (GALDRIC_DISP_DESCRIBE), which the tests walk;
//   - the control's dispatch map (GALDRIC_DISPATCH_MAP): Method rows call the control's member Name,
//     Property rows GetName and SetName, with the C++ types the VT_ codes give; a member of another
//     signature fails to compile;
//   - the host's wrapper members (GALDRIC_DISPATCH_WRAPPER): one member function per row (GetName/SetName
//     for properties), each going through InvokeHelper with the row's VTS_ parameter string;
//   - for event tables, the control's FireName members (GALDRIC_EVENT_FIRERS) and the host's event tags
//     (GALDRIC_EVENT_TAGS) a sink takes typed handlers for.
//
// C++ types of the VT_ codes: VT_UI1 BYTE, VT_I2 short, VT_I4 LONG, VT_R4 float, VT_R8 double, VT_BOOL BOOL,
// VT_I8 LONGLONG (also every pointer-sized value), VT_BSTR LPCSTR as a parameter, BSTR as a control's return
// value (the caller frees it) and CString as the host's; VT_DISPATCH IDispatch* and VT_UNKNOWN IUnknown*
// (borrowed as parameters; a returned one carries a reference for the caller); VT_VARIANT const VARIANT*
// as a parameter, VARIANT as a return value (the caller clears it); VT_BYREF | VT_x a pointer
// to the type of VT_x (BSTR* for strings).
#include <cstdarg>
#include <functional>
#include <initializer_list>
#include <new>
#include <span>
#include <tuple>
#include <utility>

#include "platform/com/unknwn.h"
#include "platform/mfc/CString.h"

// The parameter strings of InvokeHelper and FireEvent: one byte per parameter, the VT_ code, with 0x40
// for a reference. They concatenate ("VTS_I2 VTS_I4").
#define VTS_NONE ""
#define VTS_UI1 "\x11"
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_I8 "\x14"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PI8 "\x54"
// Stock event parameters: positions in pixels are long integers.
#define VTS_XPOS_PIXELS VTS_I4
#define VTS_YPOS_PIXELS VTS_I4

namespace com {

constexpr int kMaxParams = 16;
constexpr BYTE kVtsByRef = 0x40;

// The VT_ code of a parameter string byte, and back.
constexpr VARTYPE VtOfVts(BYTE b) {
    return static_cast<VARTYPE>((b & kVtsByRef) ? ((b & ~kVtsByRef) | VT_BYREF) : b);
}
constexpr BYTE VtsOfVt(VARTYPE vt) {
    return static_cast<BYTE>((vt & VT_BYREF) ? ((vt & VT_TYPEMASK) | kVtsByRef) : vt);
}

enum class MemberKind { Method, Property, PropertyGet, Event };

struct ParamList {
    BYTE count = 0;
    VARTYPE types[kMaxParams] = {};
};

constexpr ParamList MakeParams(std::initializer_list<VARTYPE> types) {
    ParamList list;
    if (types.size() > kMaxParams)
        throw "too many parameters for a dispatch member"; // only ever evaluated at compile time
    for (VARTYPE t : types)
        list.types[list.count++] = t;
    return list;
}

struct DispMember {
    DISPID dispid;
    const char* name;
    MemberKind kind;
    VARTYPE type; // the return value of a method, the value of a property; VT_EMPTY for none
    ParamList params;
};

// ---- the C++ side of each VT_ code ----
template <VARTYPE VT> struct VtTraits;

template <typename T, VARTYPE VT, T VARIANT::*Field> struct ScalarTraits {
    using Param = T;
    using CtrlRet = T;
    using HostRet = T;
    static T Get(const VARIANT& v) { return v.*Field; }
    static void Put(T value, VARIANT& v) {
        v.vt = VT;
        v.*Field = value;
    }
};
template <> struct VtTraits<VT_I2> : ScalarTraits<SHORT, VT_I2, &VARIANT::iVal> {};
template <> struct VtTraits<VT_I4> : ScalarTraits<LONG, VT_I4, &VARIANT::lVal> {};
template <> struct VtTraits<VT_R4> : ScalarTraits<FLOAT, VT_R4, &VARIANT::fltVal> {};
template <> struct VtTraits<VT_R8> : ScalarTraits<double, VT_R8, &VARIANT::dblVal> {};
template <> struct VtTraits<VT_I8> : ScalarTraits<LONGLONG, VT_I8, &VARIANT::llVal> {};
template <> struct VtTraits<VT_UI1> : ScalarTraits<BYTE, VT_UI1, &VARIANT::bVal> {};
template <> struct VtTraits<VT_BOOL> {
    using Param = BOOL;
    using CtrlRet = BOOL;
    using HostRet = BOOL;
    static BOOL Get(const VARIANT& v) { return v.boolVal ? TRUE : FALSE; }
    static void Put(BOOL value, VARIANT& v) {
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
};
template <> struct VtTraits<VT_EMPTY> {
    using CtrlRet = void;
    using HostRet = void;
};
template <> struct VtTraits<VT_BSTR> {
    using Param = LPCSTR;
    using CtrlRet = BSTR;
    using HostRet = CString;
    static void Put(BSTR value, VARIANT& v) { // takes the string over
        v.vt = VT_BSTR;
        v.bstrVal = value;
    }
};
// A VARIANT member: the control gets a borrowed view of the argument and returns a variant the caller owns.
template <> struct VtTraits<VT_VARIANT> {
    using Param = const VARIANT*;
    using CtrlRet = VARIANT;
    using HostRet = VARIANT;
    static const VARIANT* Get(const VARIANT& v) { return &v; }
    static void Put(VARIANT value, VARIANT& v) { v = value; } // takes the contents over
};
template <typename I, VARTYPE VT> struct InterfaceTraits {
    using Param = I*;
    using CtrlRet = I*;
    using HostRet = I*;
    static I* Get(const VARIANT& v) { return static_cast<I*>(v.punkVal); }
    static void Put(I* value, VARIANT& v) { // takes the reference over
        v.vt = VT;
        v.punkVal = value;
    }
};
template <> struct VtTraits<VT_DISPATCH> : InterfaceTraits<IDispatch, VT_DISPATCH> {};
template <> struct VtTraits<VT_UNKNOWN> : InterfaceTraits<IUnknown, VT_UNKNOWN> {};
template <typename T, VARTYPE VT> struct RefTraits {
    using Param = T*;
    static T* Get(const VARIANT& v) { return static_cast<T*>(v.byref); }
};
template <> struct VtTraits<VT_BYREF | VT_I2> : RefTraits<SHORT, VT_I2> {};
template <> struct VtTraits<VT_BYREF | VT_I4> : RefTraits<LONG, VT_I4> {};
template <> struct VtTraits<VT_BYREF | VT_R4> : RefTraits<FLOAT, VT_R4> {};
template <> struct VtTraits<VT_BYREF | VT_R8> : RefTraits<double, VT_R8> {};
template <> struct VtTraits<VT_BYREF | VT_I8> : RefTraits<LONGLONG, VT_I8> {};
template <> struct VtTraits<VT_BYREF | VT_BSTR> : RefTraits<BSTR, VT_BSTR> {};

// One argument, already coerced to its VT_ code, as the C++ parameter. A string is converted to narrow
// text that lives as long as the holder.
template <VARTYPE VT> struct ArgHolder {
    explicit ArgHolder(const VARIANT& v) : value(VtTraits<VT>::Get(v)) {}
    typename VtTraits<VT>::Param Get() const { return value; }
    typename VtTraits<VT>::Param value;
};
template <> struct ArgHolder<VT_VARIANT> {
    explicit ArgHolder(const VARIANT& v) : value(&v) {}
    const VARIANT* Get() const { return value; }
    const VARIANT* value;
};
template <> struct ArgHolder<VT_BSTR> {
    explicit ArgHolder(const VARIANT& v) : text(Cp1252FromBstr(v.bstrVal)) {}
    LPCSTR Get() const { return text.c_str(); }
    std::string text;
};

// Checks the argument count (and named arguments) and coerces each argument to the member's type, into
// `out` in the member's order (first argument first). By-value arguments go through VariantChangeType;
// a by-reference parameter takes only a reference of its exact type. DISP_E_BADPARAMCOUNT,
// DISP_E_TYPEMISMATCH (with *argErr the index in rgvarg) or DISP_E_NONAMEDARGS; `out` needs no clearing
// on failure.
PLATFORM_API HRESULT CoerceArguments(const ParamList& params, const DISPPARAMS* dp, bool propertyPut,
                                     VARIANT* out, UINT* argErr);
// Clears `count` coerced arguments.
PLATFORM_API void ClearArguments(VARIANT* args, int count);

// ---- the control's side ----
// Runs a member with coerced arguments (first argument first); stores the return value (or not, when
// result is nullptr, freeing what it owns).
using MemberThunk = HRESULT (*)(void* object, const VARIANT* args, VARIANT* result);

struct DispEntry {
    DispMember member;
    MemberThunk call; // a method, or the get of a property
    MemberThunk put;  // the put of a property
};

template <VARTYPE R> inline HRESULT StoreResult(typename VtTraits<R>::CtrlRet value, VARIANT* result) {
    VARIANT v;
    VariantInit(&v);
    VtTraits<R>::Put(value, v);
    if (result)
        *result = v;
    else
        VariantClear(&v);
    return S_OK;
}

template <class C, VARTYPE R, VARTYPE... P> struct Thunks {
    using Ret = typename VtTraits<R>::CtrlRet;
    template <Ret (C::*F)(typename VtTraits<P>::Param...), std::size_t... I>
    static HRESULT Run(C* self, const VARIANT* args, VARIANT* result, std::index_sequence<I...>) {
        [[maybe_unused]] std::tuple<ArgHolder<P>...> holders{ArgHolder<P>(args[I])...};
        if constexpr (R == VT_EMPTY) {
            (self->*F)(std::get<I>(holders).Get()...);
            return S_OK;
        } else {
            return StoreResult<R>((self->*F)(std::get<I>(holders).Get()...), result);
        }
    }
    template <Ret (C::*F)(typename VtTraits<P>::Param...)>
    static HRESULT Call(void* self, const VARIANT* args, VARIANT* result) {
        return Run<F>(static_cast<C*>(self), args, result, std::make_index_sequence<sizeof...(P)>{});
    }
};

// A property's get and put; a property may take index parameters P before its value.
template <class C, VARTYPE R, VARTYPE... P> struct PropertyThunks {
    using Ret = typename VtTraits<R>::CtrlRet;
    template <Ret (C::*F)(typename VtTraits<P>::Param...), std::size_t... I>
    static HRESULT RunGet(C* self, const VARIANT* args, VARIANT* result, std::index_sequence<I...>) {
        [[maybe_unused]] std::tuple<ArgHolder<P>...> holders{ArgHolder<P>(args[I])...};
        return StoreResult<R>((self->*F)(std::get<I>(holders).Get()...), result);
    }
    template <Ret (C::*F)(typename VtTraits<P>::Param...)>
    static HRESULT Get(void* self, const VARIANT* args, VARIANT* result) {
        return RunGet<F>(static_cast<C*>(self), args, result, std::make_index_sequence<sizeof...(P)>{});
    }
    template <void (C::*F)(typename VtTraits<P>::Param..., typename VtTraits<R>::Param), std::size_t... I>
    static HRESULT RunPut(C* self, const VARIANT* args, std::index_sequence<I...>) {
        [[maybe_unused]] std::tuple<ArgHolder<P>...> holders{ArgHolder<P>(args[I])...};
        (self->*F)(std::get<I>(holders).Get()..., ArgHolder<R>(args[sizeof...(P)]).Get());
        return S_OK;
    }
    template <void (C::*F)(typename VtTraits<P>::Param..., typename VtTraits<R>::Param)>
    static HRESULT Put(void* self, const VARIANT* args, VARIANT*) {
        return RunPut<F>(static_cast<C*>(self), args, std::make_index_sequence<sizeof...(P)>{});
    }
};

// Runs a call through a dispatch map: the member by dispid (DISP_E_MEMBERNOTFOUND), the kind of call
// against the member's kind (DISP_E_MEMBERNOTFOUND), the arguments against its parameters.
PLATFORM_API HRESULT InvokeFromMap(const DispEntry* entries, UINT count, void* object, DISPID dispid,
                                   WORD flags, DISPPARAMS* dp, VARIANT* result, UINT* argErr);
// The dispids of names (ignoring case); DISP_E_UNKNOWNNAME with DISPID_UNKNOWN for any not found.
PLATFORM_API HRESULT IdsOfNames(const DispEntry* entries, UINT count, LPOLESTR* names, UINT nameCount,
                                DISPID* ids);

// ---- the caller's side ----
// Builds the arguments of a call from a parameter string and a variable argument list, into rgvarg
// (last argument first, as DISPPARAMS lays them out): I2, BOOL as int, R4 as double, BSTR as LPCSTR,
// I8 as LONGLONG, interfaces and references as pointers, VARIANT as const VARIANT*. E_INVALIDARG for a
// byte that names no known type. The arguments own their strings: clear them after the call.
PLATFORM_API HRESULT BuildArguments(const BYTE* info, va_list args, VARIANT* rgvarg, UINT& count);
// A whole call: InvokeHelper's work for any IDispatch. The result is stored at pvRet as the C++ type of
// vtRet (CString for VT_BSTR, VARIANT for VT_VARIANT, a referenced pointer for interfaces); on failure
// it is left as it was and a line is logged.
PLATFORM_API HRESULT InvokeHelperV(IDispatch* dispatch, DISPID dispid, WORD flags, VARTYPE vtRet, void* pvRet,
                                   const BYTE* info, va_list args);

template <VARTYPE... P> struct Vts {
    static constexpr BYTE text[] = {VtsOfVt(P)..., 0};
};

// A typed call through an object's InvokeHelper (a control wrapper, a dispatch driver).
template <VARTYPE R, VARTYPE... P, class W>
typename VtTraits<R>::HostRet CallMember(W& wrapper, DISPID dispid, WORD flags,
                                         typename VtTraits<P>::Param... args) {
    if constexpr (R == VT_EMPTY) {
        wrapper.InvokeHelper(dispid, flags, VT_EMPTY, nullptr, Vts<P...>::text, args...);
    } else {
        typename VtTraits<R>::HostRet result{};
        wrapper.InvokeHelper(dispid, flags, R, &result, Vts<P...>::text, args...);
        return result;
    }
}

// ---- events ----
// A typed firing through a control's FireEvent.
template <DISPID Id, VARTYPE... P, class C> void FireTyped(C& control, typename VtTraits<P>::Param... args) {
    control.FireEvent(Id, Vts<P...>::text, args...);
}

// A host's typed view of one event: the handler's signature and the decoding of a call into it.
template <DISPID Id, VARTYPE... P> struct EventTag {
    static constexpr DISPID dispid = Id;
    using Handler = std::function<void(typename VtTraits<P>::Param...)>;
    static constexpr ParamList params = ParamList{sizeof...(P), {P...}};

    template <std::size_t... I>
    static void Run(const Handler& handler, const VARIANT* args, std::index_sequence<I...>) {
        [[maybe_unused]] std::tuple<ArgHolder<P>...> holders{ArgHolder<P>(args[I])...};
        handler(std::get<I>(holders).Get()...);
    }
    static HRESULT Decode(const Handler& handler, DISPPARAMS* dp, UINT* argErr) {
        VARIANT args[kMaxParams + 1];
        const HRESULT hr = CoerceArguments(params, dp, false, args, argErr);
        if (FAILED(hr))
            return hr;
        HRESULT result = S_OK;
        try {
            Run(handler, args, std::make_index_sequence<sizeof...(P)>{});
        } catch (const std::bad_alloc&) {
            result = E_OUTOFMEMORY; // a string argument's narrow copy
        }
        ClearArguments(args, sizeof...(P));
        return result;
    }
};

} // namespace com

// ---- generators ----
#define GALDRIC_DISP_DESCRIBE_ROW(id, Kind, Name, Type, ...)                                                 \
    ::com::DispMember{id, #Name, ::com::MemberKind::Kind, Type, ::com::MakeParams({__VA_ARGS__})},

#define GALDRIC_DISP_ENTRY_Method(id, Name, Type, ...)                                                       \
    &::com::Thunks<DispClass, Type __VA_OPT__(, ) __VA_ARGS__>::template Call<&DispClass::Name>, nullptr
#define GALDRIC_DISP_ENTRY_Property(id, Name, Type, ...)                                                     \
    &::com::PropertyThunks<DispClass, Type __VA_OPT__(, ) __VA_ARGS__>::template Get<&DispClass::Get##Name>, \
        &::com::PropertyThunks<DispClass,                                                                    \
                               Type __VA_OPT__(, ) __VA_ARGS__>::template Put<&DispClass::Set##Name>
#define GALDRIC_DISP_ENTRY_PropertyGet(id, Name, Type, ...)                                                  \
    &::com::PropertyThunks<DispClass, Type>::template Get<&DispClass::Get##Name>, nullptr
#define GALDRIC_DISP_ENTRY_ROW(id, Kind, Name, Type, ...)                                                    \
    ::com::DispEntry{GALDRIC_DISP_DESCRIBE_ROW(id, Kind, Name, Type, __VA_ARGS__)                            \
                         GALDRIC_DISP_ENTRY_##Kind(id, Name, Type, __VA_ARGS__)},

// Inside a control class (a COleControl): its dispatch map, made from the table.
#define GALDRIC_DISPATCH_MAP(Class, TABLE)                                                                   \
public:                                                                                                      \
    const ::com::DispEntry* GetDispatchMap(UINT& count) const override {                                     \
        using DispClass = Class;                                                                             \
        static const ::com::DispEntry entries[] = {TABLE(GALDRIC_DISP_ENTRY_ROW)};                           \
        count = sizeof entries / sizeof entries[0];                                                          \
        return entries;                                                                                      \
    }

// The member descriptions alone, as a constant array definition: GALDRIC_DISP_DESCRIBE(kMembers, TABLE).
#define GALDRIC_DISP_DESCRIBE(name, TABLE)                                                                   \
    inline constexpr ::com::DispMember name[] = {TABLE(GALDRIC_DISP_DESCRIBE_ROW)}
// The same as a span, for a table that may have no rows (an array cannot be empty): a closing row, left out.
#define GALDRIC_DISP_DESCRIBE_SPAN(name, TABLE)                                                              \
    inline constexpr ::com::DispMember name##Rows[] = {TABLE(GALDRIC_DISP_DESCRIBE_ROW)::com::DispMember{}}; \
    inline constexpr std::span<const ::com::DispMember> name{name##Rows, std::size(name##Rows) - 1}

#define GALDRIC_WRAP_Method(id, Name, Type, ...)                                                             \
    template <class... A> typename ::com::VtTraits<Type>::HostRet Name(A... args) {                          \
        return ::com::CallMember<Type __VA_OPT__(, ) __VA_ARGS__>(*this, id, DISPATCH_METHOD, args...);      \
    }
#define GALDRIC_WRAP_Property(id, Name, Type, ...)                                                           \
    template <class... A> typename ::com::VtTraits<Type>::HostRet Get##Name(A... args) {                     \
        return ::com::CallMember<Type __VA_OPT__(, ) __VA_ARGS__>(*this, id, DISPATCH_PROPERTYGET, args...); \
    }                                                                                                        \
    template <class... A> void Set##Name(A... args) {                                                        \
        ::com::CallMember<VT_EMPTY, __VA_ARGS__ __VA_OPT__(, ) Type>(*this, id, DISPATCH_PROPERTYPUT,        \
                                                                     args...);                               \
    }
#define GALDRIC_WRAP_PropertyGet(id, Name, Type, ...)                                                        \
    typename ::com::VtTraits<Type>::HostRet Get##Name() {                                                    \
        return ::com::CallMember<Type>(*this, id, DISPATCH_PROPERTYGET);                                     \
    }
#define GALDRIC_WRAP_ROW(id, Kind, Name, Type, ...) GALDRIC_WRAP_##Kind(id, Name, Type, __VA_ARGS__)

// Inside a host's wrapper class (a CWnd holding the control): one member function per table row.
#define GALDRIC_DISPATCH_WRAPPER(TABLE)                                                                      \
public:                                                                                                      \
    TABLE(GALDRIC_WRAP_ROW)

#define GALDRIC_EVENT_FIRER_ROW(id, Kind, Name, Type, ...)                                                   \
    static_assert(::com::MemberKind::Kind == ::com::MemberKind::Event, "an event table holds events");       \
    template <class... A> void Fire##Name(A... args) {                                                       \
        ::com::FireTyped<id __VA_OPT__(, ) __VA_ARGS__>(*this, args...);                                     \
    }

// Inside a control class: the id of its event interface, the description of the events it fires, and one
// FireName member per event.
#define GALDRIC_EVENT_MAP(TABLE, iid)                                                                        \
public:                                                                                                      \
    const IID& GetEventIID() const override {                                                                \
        return iid;                                                                                          \
    }                                                                                                        \
    const ::com::DispMember* GetEventMap(UINT& count) const override {                                       \
        static constexpr ::com::DispMember events[] = {TABLE(GALDRIC_DISP_DESCRIBE_ROW)};                    \
        count = sizeof events / sizeof events[0];                                                            \
        return events;                                                                                       \
    }                                                                                                        \
    TABLE(GALDRIC_EVENT_FIRER_ROW)

#define GALDRIC_EVENT_TAG_ROW(id, Kind, Name, Type, ...)                                                     \
    struct Name : ::com::EventTag<id __VA_OPT__(, ) __VA_ARGS__> {};

// At namespace scope: one tag type per event, for a sink's handlers (sink.On<Events::Click>(...)).
#define GALDRIC_EVENT_TAGS(TABLE) TABLE(GALDRIC_EVENT_TAG_ROW)
