#pragma once
// The class library's root object and its run-time class information: a class declared DYNAMIC can tell
// its class and whether it derives from another (IsKindOf); one declared DYNCREATE can also be made from
// its CRuntimeClass alone, which is how document templates and splitters create frames and views.
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

class CObject;

struct PLATFORM_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)(); // nullptr for a class that cannot be created dynamically
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of the class (deleted by its owner), or nullptr when the class is not DYNCREATE.
    CObject* CreateObject() const;
    // TRUE when this class is the given one or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class PLATFORM_API CObject {
public:
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual CRuntimeClass* GetRuntimeClass() const;
    static CRuntimeClass* GetThisClass();
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass* GetThisClass();                                                                    \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

// The class information lives in a function's static, so it exists before any static object asks for it.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew)                                          \
    CRuntimeClass* class_name::GetThisClass() {                                                              \
        static CRuntimeClass info{#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, pfnNew,          \
                                  &base_class_name::GetThisClass};                                           \
        return &info;                                                                                        \
    }                                                                                                        \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() { return new class_name; }                                           \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)
