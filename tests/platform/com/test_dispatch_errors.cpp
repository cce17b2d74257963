// Calls that cannot be made: every member of the table called with a wrong count, a type that cannot be
// coerced, an unknown dispid or the wrong kind of call, each answered with its DISP_E_ code and never a
// crash; classes that cannot be had, each with its HRESULT and a log line; registration read back.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>

#include "platform/win32/registry.h"
#include "tests/platform/com/com_test_support.h"
#include "tests/support/BuildPath.h"
#include "tests/support/RegistryRead.h"

namespace comtest {
namespace {

using DispatchErrors = ComTest;
using Activation = ComTest;

// A raw call through IDispatch with arguments given first first.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, UINT* argErr = nullptr,
             VARIANT* result = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = flags & DISPATCH_PROPERTYPUT;
    DISPPARAMS dp{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    UINT err = 0xFFFF;
    VARIANT ignored;
    VariantInit(&ignored);
    const HRESULT hr = d->Invoke(id, GUID_NULL, 0, flags, &dp, result ? result : &ignored, nullptr, &err);
    VariantClear(&ignored);
    if (argErr)
        *argErr = err;
    return hr;
}

VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

// A value no parameter of the type can take: an interface for values, a value for interfaces and
// references.
VARIANT Uncoercible(VARTYPE want, IDispatch* some) {
    VARIANT x;
    VariantInit(&x);
    if ((want & VT_BYREF) || want == VT_DISPATCH || want == VT_UNKNOWN)
        return I4(3);
    x.vt = VT_DISPATCH;
    x.pdispVal = some; // borrowed: the callee coerces a copy
    return x;
}

// A value every parameter of the type takes.
VARIANT Acceptable(VARTYPE want, IDispatch* some, LONG& ref, BSTR& text) {
    VARIANT x;
    VariantInit(&x);
    if (want & VT_BYREF) {
        x.vt = want;
        x.byref = (want & VT_TYPEMASK) == VT_BSTR ? static_cast<void*>(&text) : static_cast<void*>(&ref);
        return x;
    }
    if (want == VT_DISPATCH || want == VT_UNKNOWN) {
        x.vt = VT_DISPATCH;
        x.pdispVal = some;
        return x;
    }
    return I4(1);
}

TEST_F(DispatchErrors, EveryMemberRefusesBadCallsWithItsCode) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a;
    ASSERT_TRUE(a.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(0, 0, 10, 10), &host, 1));
    CComPtr<IDispatch> d;
    ASSERT_EQ(a.GetControlUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    LONG ref = 0;
    BSTR text = SysAllocString(L"t");
    DISPID highest = 0;
    for (const com::DispMember& m : kTestMembers) {
        SCOPED_TRACE(m.name);
        highest = std::max(highest, m.dispid);
        // The name finds the dispid, in any case.
        const std::wstring wide(m.name, m.name + std::strlen(m.name));
        std::wstring upper = wide;
        for (auto& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        LPOLESTR names[] = {upper.data()};
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, m.dispid);

        if (m.kind == com::MemberKind::Method) {
            std::vector<VARIANT> good;
            for (int i = 0; i < m.params.count; ++i)
                good.push_back(Acceptable(m.params.types[i], d, ref, text));
            std::vector<VARIANT> more = good;
            more.push_back(I4(0));
            EXPECT_EQ(Call(d, m.dispid, DISPATCH_METHOD, more), DISP_E_BADPARAMCOUNT);
            if (!good.empty()) {
                std::vector<VARIANT> fewer(good.begin(), good.end() - 1);
                EXPECT_EQ(Call(d, m.dispid, DISPATCH_METHOD, fewer), DISP_E_BADPARAMCOUNT);
                // Each parameter in turn gets a value of no usable type; the index names it.
                for (int i = 0; i < m.params.count; ++i) {
                    std::vector<VARIANT> bad = good;
                    bad[static_cast<std::size_t>(i)] = Uncoercible(m.params.types[i], d);
                    UINT argErr = 0;
                    EXPECT_EQ(Call(d, m.dispid, DISPATCH_METHOD, bad, &argErr), DISP_E_TYPEMISMATCH) << i;
                    EXPECT_EQ(argErr, static_cast<UINT>(m.params.count - 1 - i));
                }
            }
            EXPECT_EQ(Call(d, m.dispid, DISPATCH_PROPERTYPUT, {I4(1)}), DISP_E_MEMBERNOTFOUND);
        } else {
            EXPECT_EQ(Call(d, m.dispid, DISPATCH_PROPERTYGET, {I4(1)}), DISP_E_BADPARAMCOUNT);
            if (m.kind == com::MemberKind::Property) {
                UINT argErr = 0;
                EXPECT_EQ(Call(d, m.dispid, DISPATCH_PROPERTYPUT, {Uncoercible(m.type, d)}, &argErr),
                          DISP_E_TYPEMISMATCH);
                EXPECT_EQ(argErr, 0u);
                EXPECT_EQ(Call(d, m.dispid, DISPATCH_PROPERTYPUT, {}), DISP_E_BADPARAMCOUNT);
            } else {
                EXPECT_EQ(Call(d, m.dispid, DISPATCH_PROPERTYPUT, {I4(1)}), DISP_E_MEMBERNOTFOUND);
            }
        }
    }
    EXPECT_EQ(Call(d, highest + 100, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(d, -1000, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND);
    std::wstring nobody = L"Nobody";
    LPOLESTR names[] = {nobody.data()};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // A put whose value is not the named DISPID_PROPERTYPUT argument.
    VARIANT value = I4(2);
    DISPPARAMS unnamed{&value, nullptr, 1, 0};
    EXPECT_EQ(d->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    // Numbers out of a parameter's range are refused, not truncated.
    UINT argErr = 0;
    EXPECT_EQ(Call(d, 6, DISPATCH_METHOD, {I4(70000), I4(1)}, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);
    // The control still works after all that.
    EXPECT_EQ(a.Add(SHORT(2), LONG(3)), 5);
    SysFreeString(text);
    d.Release();
    a.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(DispatchErrors, AWrapperCallThatFailsReturnsTheCodeAndLogsIt) {
    LogCapture log;
    CTestCtrlWrapper none; // holds no control
    EXPECT_EQ(none.GetZoom(), 0.0);
    const BYTE params[] = VTS_I4;
    EXPECT_EQ(none.InvokeHelper(6, DISPATCH_METHOD, VT_I4, nullptr, params, 1), E_POINTER);
    EXPECT_TRUE(LogCapture::Contains("InvokeHelper"));
}

struct ActivationCase {
    const char* name;   // a ProgID or a class id text
    HRESULT hr;         // of CoCreateInstance (or of the name's lookup)
    const char* logged; // part of the log line
    const char* fault;  // the name of the file at fault, in lower case; null: the manifest
};

TEST_F(Activation, ClassesThatCannotBeHadGiveTheirCodeAndALogLine) {
    LogCapture log;
    std::ofstream(m_manifest, std::ios::app) << "[broken.ocx]\nclsid={not a guid}\n";
    const ActivationCase cases[] = {
        {kMissingModule, CO_E_DLLNOTFOUND, "not found", "nosuchmodule.ocx"},
        {kNoExports, CO_E_ERRORINDLL, "DllGetClassObject", "noexports.ocx"},
        {kOutside, CO_E_DLLNOTFOUND, "outside", nullptr},
        {kUnknown, REGDB_E_CLASSNOTREG, "nor registered", nullptr},
        {"GALDRIC.Nobody.1", REGDB_E_CLASSNOTREG, "nor registered", nullptr},
        {"{5B0E8A3C-1D2F-4E6A-9B7C-0D1E2F3A4B5D}", CLASS_E_CLASSNOTAVAILABLE, "no class object",
         "testctl_r.ocx"},
    };
    for (const ActivationCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::Take();
        CLSID clsid;
        HRESULT hr = com::ClassIdFromName(c.name, clsid);
        if (SUCCEEDED(hr)) {
            IUnknown* unknown = reinterpret_cast<IUnknown*>(0x1);
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
            EXPECT_EQ(unknown, nullptr);
        }
        EXPECT_EQ(hr, c.hr);
        EXPECT_TRUE(LogCapture::Contains(c.logged));
        // The file a host names to the person: the module named for the class, else the manifest.
        if (SUCCEEDED(com::ClassIdFromName(c.name, clsid))) {
            const std::string fault = com::ClassFileAtFault(clsid);
            if (c.fault) {
                std::string name = fault.substr(fault.rfind('/') + 1);
                for (char& ch : name)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                EXPECT_EQ(name, c.fault) << fault;
            } else {
                EXPECT_EQ(fault, m_manifest);
            }
        }
        CWnd host;
        ASSERT_TRUE(MakeHost(host));
        CTestCtrlWrapper w;
        EXPECT_FALSE(w.CreateControl(c.name, "", WS_VISIBLE, CRect(0, 0, 10, 10), &host, 1));
        EXPECT_EQ(w.m_hWnd, nullptr);
        EXPECT_EQ(w.GetControlUnknown(), nullptr);
        host.DestroyWindow();
    }
    // The bad section of the manifest was reported too, and the good ones still serve.
    CLSID clsid;
    EXPECT_EQ(com::ClassIdFromName(TESTCTRL_PROGID, clsid), S_OK);
    EXPECT_TRUE(LogCapture::Contains("[broken.ocx] has no valid clsid"));
}

TEST_F(Activation, RegistrationWritesItsKeysAndUnregistrationRemovesThem) {
    const std::string module = std::string(COM_MODULE_DIR) + "/TestCtl_R.ocx";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(handle, "DllRegisterServer"));
    auto unreg = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(handle, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    const std::string cls = "CLSID\\" + com::GuidToString(CLSID_TestCtrl);

    ASSERT_EQ(reg(), S_OK);
    EXPECT_EQ(ClassesDefault(cls), "Galdric test control");
    const std::string server = ClassesDefault(cls + "\\InprocServer32");
    EXPECT_EQ(server.substr(0, 2), "C:");
    EXPECT_NE(server.find("\\TestCtl_R.ocx"), std::string::npos) << server;
    EXPECT_EQ(ClassesDefault(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ClassesDefault(cls + "\\ProgID"), TESTCTRL_PROGID);
    EXPECT_EQ(ClassesDefault(TESTCTRL_PROGID "\\CLSID"), com::GuidToString(CLSID_TestCtrl));
    // The same keys under HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
    HKEY machine = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + cls).c_str(), 0, KEY_READ, &machine),
              ERROR_SUCCESS);
    RegCloseKey(machine);

    // Registered, the class is found without the manifest.
    unsetenv("PLATFORM_MANIFEST");
    setenv("PLATFORM_MANIFEST", (m_temp / "none.manifest").c_str(), 1);
    CLSID clsid;
    ASSERT_EQ(com::ClassIdFromName("Galdric.TestCtrl.1", clsid), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    unknown->Release();

    ASSERT_EQ(unreg(), S_OK);
    for (const std::string& key :
         {cls + "\\InprocServer32", cls + "\\ProgID", cls, std::string(TESTCTRL_PROGID)})
        EXPECT_EQ(ClassesDefault(key), "<missing>") << key;
    EXPECT_EQ(unreg(), S_OK); // already gone
    dlclose(handle);
}

} // namespace
} // namespace comtest
