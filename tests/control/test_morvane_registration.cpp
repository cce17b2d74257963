// The module's self-registration as a host or an installer calls it, through its exports: the type library
// MorvaneLib 1.0 with the two interfaces, the control class and the property page class written to the
// registry store and removed again; a type library that cannot be written registers no class. And the
// property page the page's class object makes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "control/CMorvanePropPage.h"
#include "control/MorvaneTables.h"
#include "platform/com/objbase.h"
#include "platform/win32/registry.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/RegistryRead.h"

namespace {

using ServerCall = HRESULT (*)();

class MorvaneRegistration : public MorvaneCtrlFixture {
protected:
    void SetUp() override {
        MorvaneCtrlFixture::SetUp();
        m_module = dlopen(morvanetest::MorvaneTestHost::ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        m_register = reinterpret_cast<ServerCall>(dlsym(m_module, "DllRegisterServer"));
        m_unregister = reinterpret_cast<ServerCall>(dlsym(m_module, "DllUnregisterServer"));
        ASSERT_TRUE(m_register && m_unregister);
    }
    void TearDown() override {
        if (m_module)
            dlclose(m_module);
        MorvaneCtrlFixture::TearDown();
    }

    static std::string Library() { return "TypeLib\\" + com::GuidToString(LIBID_MorvaneLib); }
    static std::string Control() { return "CLSID\\" + com::GuidToString(CLSID_MorvaneCtrl); }
    static std::string Page() { return "CLSID\\" + com::GuidToString(CLSID_MorvanePropPage); }
    static std::string Interface(const IID& iid) { return "Interface\\" + com::GuidToString(iid); }

    void* m_module = nullptr;
    ServerCall m_register = nullptr;
    ServerCall m_unregister = nullptr;
};

TEST_F(MorvaneRegistration, TheTypeLibraryAndBothClassesAreWrittenAndRemoved) {
    ASSERT_EQ(m_register(), S_OK);
    const std::string libid = com::GuidToString(LIBID_MorvaneLib);
    EXPECT_EQ(ClassesDefault(Library() + "\\1.0"), "MorvaneLib");
    EXPECT_NE(ClassesDefault(Library() + "\\1.0\\0\\win32").find("\\Morvane_R.ocx"), std::string::npos);
    for (const auto& [iid, name] :
         {std::pair{DIID__DMorvane, "_DMorvane"}, {DIID__DMorvaneEvents, "_DMorvaneEvents"}}) {
        EXPECT_EQ(ClassesDefault(Interface(iid)), name);
        EXPECT_EQ(ClassesDefault(Interface(iid) + "\\TypeLib"), libid);
        EXPECT_EQ(ClassesDefault(Interface(iid) + "\\TypeLib", "Version"), "1.0");
    }
    // The control: its name (string 1), apartment, the library it is described by, its status.
    EXPECT_EQ(ClassesDefault(Control()), "MorvaneControl");
    EXPECT_EQ(ClassesDefault(Control() + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ClassesDefault(Control() + "\\TypeLib"), libid);
    EXPECT_EQ(ClassesDefault(Control() + "\\Version"), "1.0");
    EXPECT_EQ(ClassesDefault(Control() + "\\MiscStatus\\1"), std::to_string(0x20191));
    EXPECT_NE(ClassesDefault(Control() + "\\ToolboxBitmap32").find("Morvane_R.ocx, 3"), std::string::npos);
    EXPECT_EQ(ClassesDefault("MORVANE.MorvaneCtrl.1\\CLSID"), com::GuidToString(CLSID_MorvaneCtrl));
    // The property page: its name (string 6) and ProgID.
    EXPECT_EQ(ClassesDefault(Page()), "Morvane Property Page");
    EXPECT_EQ(ClassesDefault("MORVANE.MorvanePropPage.1\\CLSID"), com::GuidToString(CLSID_MorvanePropPage));

    // Registered, the page is made from its ProgID without a manifest.
    setenv("PLATFORM_MANIFEST", (m_temp / "none.manifest").c_str(), 1);
    CLSID page;
    ASSERT_EQ(com::ClassIdFromName("MORVANE.MorvanePropPage.1", page), S_OK);
    EXPECT_TRUE(IsEqualCLSID(page, CLSID_MorvanePropPage));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(page, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    EXPECT_EQ(unknown->Release(), 0u);
    unsetenv("PLATFORM_MANIFEST");

    ASSERT_EQ(m_unregister(), S_OK);
    for (const std::string& key :
         {Library(), Interface(DIID__DMorvane), Interface(DIID__DMorvaneEvents), Control(), Page(),
          std::string("MORVANE.MorvaneCtrl.1"), std::string("MORVANE.MorvanePropPage.1")})
        EXPECT_EQ(ClassesDefault(key), "<missing>") << key;
    EXPECT_EQ(m_unregister(), S_OK) << "already gone";
}

// A registry store that cannot be written: the type library step fails first, with its own code, and no
// class is registered.
TEST_F(MorvaneRegistration, ATypeLibraryThatCannotBeWrittenRegistersNoClass) {
    const std::string blocked = m_temp / "blocked";
    std::ofstream(blocked) << "a file where the registry's folder should be";
    const std::string folder = std::getenv("PLATFORM_REGISTRY_DIR");
    setenv("PLATFORM_REGISTRY_DIR", blocked.c_str(), 1);
    EXPECT_EQ(m_register(), static_cast<HRESULT>(0x80040200u)); // SELFREG_E_TYPELIB
    setenv("PLATFORM_REGISTRY_DIR", folder.c_str(), 1);
    for (const std::string& key : {Library(), Control(), Page()})
        EXPECT_EQ(ClassesDefault(key), "<missing>") << key;
}

// The page: the empty dialog 186 of the module, captioned "General", whose data exchange succeeds.
TEST_F(MorvaneRegistration, ThePropertyPageIsTheEmptyGeneralPage) {
    MorvaneModuleStart();
    CMorvanePropPage* page = new CMorvanePropPage;
    EXPECT_EQ(std::string(page->GetCaption()), "General");
    EXPECT_EQ(page->GetTemplateId(), 186u);
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(page->CreateFrom(MorvaneResourceHandle(), MAKEINTRESOURCE(186), &parent));
    EXPECT_EQ(GetWindow(page->m_hWnd, GW_CHILD), nullptr) << "nothing to set";
    EXPECT_TRUE(page->UpdateData(TRUE));
    EXPECT_TRUE(page->UpdateData(FALSE));
    page->DestroyWindow();
    parent.DestroyWindow();
    EXPECT_EQ(CMorvanePropPage::LiveObjects(), 1);
    EXPECT_EQ(page->Release(), 0u);
    EXPECT_EQ(CMorvanePropPage::LiveObjects(), 0);
}

} // namespace
