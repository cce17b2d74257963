// A stand-in of the display control for the image view's tests: the same class id and dispatch table, every
// member recorded with its arguments, answers scripted by the test.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/MorvaneTables.h"
#include "platform/com/class_factory.h"
#include "platform/com/olectl.h"
#include "platform/win32/threads.h"
#include "tests/view/RecordingControl.h"

namespace {

// One log for all controls of the module, written from whichever thread a call runs on, so its
// members are touched under its lock.
viewtest::RecordingLog s_log;

GALDRIC_DISP_DESCRIBE(kMembers, MORVANE_DISPATCH);

const com::DispMember* Describe(DISPID id) {
    for (const com::DispMember& member : kMembers)
        if (member.dispid == id)
            return &member;
    return nullptr;
}

// The text that tests compare with. Floating values get six decimals, so 1.5 becomes "1.500000";
// strings are quoted without escaping; a type not listed, such as a by-reference one, becomes "?".
std::string ArgText(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_I8:
        return std::to_string(v.llVal);
    case VT_UI1:
        return std::to_string(v.bVal);
    case VT_BOOL:
        return v.boolVal ? "TRUE" : "FALSE";
    case VT_R4:
        return std::to_string(v.fltVal);
    case VT_R8:
        return std::to_string(v.dblVal);
    case VT_BSTR:
        return "\"" + com::Cp1252FromBstr(v.bstrVal) + "\"";
    default:
        return "?";
    }
}

// Each dispatch entry leads to a Thunk, which passes its id to Record; Record logs the call and
// turns the scripted text into a result through Answer.
class RecordingControl : public COleControl {
public:
    // The container's first question about a new control: it is refused when the test allows no more.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // Counted once per control, at its first query. With controlsLeft at 2, two controls bring
        // it to 0 and the third is refused; at -1 nothing is counted. m_refused stays set, so a
        // refused control fails later queries too.
        if (!m_asked) {
            m_asked = true;
            std::lock_guard<std::mutex> guard(s_log.lock);
            m_refused = s_log.controlsLeft == 0;
            if (s_log.controlsLeft > 0)
                --s_log.controlsLeft;
        }
        if (m_refused) {
            if (ppv)
                *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return COleControl::QueryInterface(riid, ppv);
    }

    const com::DispEntry* GetDispatchMap(UINT& count) const override;
    const IID& GetEventIID() const override { return DIID__DMorvaneEvents; }
    const com::DispMember* GetEventMap(UINT& count) const override {
        static constexpr com::DispMember events[] = {MORVANE_EVENTS(GALDRIC_DISP_DESCRIBE_ROW)};
        count = sizeof events / sizeof events[0];
        return events;
    }

    // Expects the parameters first in args and, for a put, the new value right after them: at
    // args[0] when the property takes none.
    HRESULT Record(DISPID id, bool put, const VARIANT* args, VARIANT* result) {
        const com::DispMember* member = Describe(id);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;
        // Set before the text is built, so the put that assigns index 2 is itself recorded with
        // the prefix "2:".
        if (put && id == 8)
            m_index = args[member->params.count].iVal;
        std::string text = std::to_string(m_index) + ":" + member->name;
        if (put) {
            text += "=" + ArgText(args[member->params.count]);
        } else if (member->kind != com::MemberKind::Method) {
            text += "?";
        } else {
            text += "(";
            for (UINT i = 0; i < member->params.count; ++i)
                text += (i ? "," : "") + ArgText(args[i]);
            text += ")";
        }
        std::string answer;
        {
            std::lock_guard<std::mutex> guard(s_log.lock);
            s_log.calls.push_back(text);
            s_log.threads.push_back(GetCurrentThreadId());
            // An answer for this very index wins over the "*" one.
            auto found = s_log.answers.find(std::to_string(m_index) + ":" + member->name);
            if (found == s_log.answers.end())
                found = s_log.answers.find(std::string("*:") + member->name);
            if (found != s_log.answers.end())
                answer = found->second;
        }
        if (!put && result)
            Answer(member->type, answer, *result);
        return S_OK;
    }

private:
    // Numbers are read from the start of the text, and text without one gives 0. A boolean must
    // therefore be scripted as "1", because "TRUE" reads as false.
    static void Answer(VARTYPE type, const std::string& text, VARIANT& result) {
        VariantInit(&result);
        const long long number = text.empty() ? 0 : std::atoll(text.c_str());
        switch (type) {
        case VT_I2:
            result.vt = VT_I2, result.iVal = static_cast<SHORT>(number);
            break;
        case VT_I4:
            result.vt = VT_I4, result.lVal = static_cast<LONG>(number);
            break;
        case VT_I8:
            result.vt = VT_I8, result.llVal = number;
            break;
        case VT_BOOL:
            result.vt = VT_BOOL, result.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_R4:
            result.vt = VT_R4, result.fltVal = static_cast<float>(std::atof(text.c_str()));
            break;
        case VT_R8:
            result.vt = VT_R8, result.dblVal = std::atof(text.c_str());
            break;
        case VT_VARIANT: {
            // The selection rectangle: "l,t,r,b" as four 32-bit values over the variant's bytes.
            int32_t edges[4] = {};
            std::sscanf(text.c_str(), "%d,%d,%d,%d", &edges[0], &edges[1], &edges[2], &edges[3]);
            // The edges cover the type tag as well, so the caller must read the result as raw
            // bytes, not as a tagged variant. Edges missing from the text stay 0.
            std::memcpy(&result, edges, sizeof edges);
            break;
        }
        case VT_BSTR:
            // Without a scripted text the result stays VT_EMPTY rather than becoming an empty
            // string.
            if (!text.empty()) {
                result.vt = VT_BSTR;
                result.bstrVal = com::BstrFromCp1252(text.c_str(), text.size());
            }
            break;
        default:
            break;
        }
    }

    short m_index = -1;
    bool m_asked = false, m_refused = false;
};

// The table holds plain function pointers, so the id and the put flag are fixed as template
// arguments. self is cast back to COleControl first, the type it is taken to point to, and only
// then down to the derived class.
template <DISPID Id, bool Put> HRESULT Thunk(void* self, const VARIANT* args, VARIANT* result) {
    return static_cast<RecordingControl*>(static_cast<COleControl*>(self))->Record(Id, Put, args, result);
}

#define RECORDING_ENTRY(id, Kind, Name, Type, ...)                                                           \
    com::DispEntry{GALDRIC_DISP_DESCRIBE_ROW(id, Kind, Name, Type, __VA_ARGS__) & Thunk<id, false>,          \
                   &Thunk<id, true>},

// The entries are static because the caller keeps using the pointer after the return. They come
// from the same member table as kMembers, so Describe knows each id that has a thunk.
const com::DispEntry* RecordingControl::GetDispatchMap(UINT& count) const {
    static const com::DispEntry entries[] = {MORVANE_DISPATCH(RECORDING_ENTRY)};
    count = sizeof entries / sizeof entries[0];
    return entries;
}

CControlFactory<RecordingControl> s_factory;

} // namespace

// C linkage keeps the names unmangled, so that dlsym finds "RecordingLogOf" as written.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_MorvaneCtrl))
        return CLASS_E_CLASSNOTAVAILABLE;
    return s_factory.QueryInterface(riid, ppv);
}

MODULE_EXPORT HRESULT DllCanUnloadNow() {
    return S_FALSE; // the tests keep reading its log
}

MODULE_EXPORT viewtest::RecordingLog* RecordingLogOf() {
    return &s_log;
}
