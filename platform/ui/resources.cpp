// Module registration and the resources kept as tables: strings, menus, accelerators, dialog templates and
// toolbars. Pictures are in resource_pictures.cpp.
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/detail/handle_table.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/detail/resource_pictures.h"
#include "platform/ui/detail/ui_log.h"
#include "platform/win32/errors.h"

namespace {

// Module handles end in 0111 and accelerator tables in 0101, apart from every other kind of handle.
constexpr winhandle::Layout kModuleLayout{.tagBits = 4, .tag = 7, .indexBits = 10, .typeBits = 0, .maxSlots = 1023};
constexpr winhandle::Layout kAccelLayout{
    .tagBits = 4, .tag = 5, .indexBits = 16, .typeBits = 0, .maxSlots = (std::size_t{1} << 16) - 1};

// Holds bare pointers: a registered ModuleResources, and the arrays its spans point to, must
// outlive the registration, since lookups hand out pointers straight into them.
winhandle::HandleTable<const platform::res::ModuleResources*, kModuleLayout> s_modules;

// Not changed once it is in s_accels: readers hold it through a shared_ptr to const and walk
// entries without taking a lock.
struct AccelTable {
    std::vector<ACCEL> entries;
    HINSTANCE module = nullptr; // the module of a loaded (shared) table
};
winhandle::HandleTable<std::shared_ptr<const AccelTable>, kAccelLayout> s_accels;

// Loaded accelerator tables by module and id, so that a table is loaded once.
std::mutex s_sharedLock;
// Guarded by s_sharedLock. An entry goes in only when its table got a handle, and
// UnregisterResourceModule takes out those of its module.
std::map<std::pair<HINSTANCE, UINT>, HACCEL> s_sharedAccels;

// Gives log lines a printable name, as a null must not reach their %s.
const char* ModuleName(const platform::res::ModuleResources* resources) {
    return resources && resources->moduleName ? resources->moduleName : "?";
}

// Copies the shared_ptr out of the handle table, so the caller's entries stay alive even if
// another thread destroys the handle meanwhile. Empty when the handle is not found.
std::shared_ptr<const AccelTable> FindAccel(HACCEL handle) {
    std::shared_ptr<const AccelTable> table;
    if (!s_accels.Find(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType,
                       [&](const std::shared_ptr<const AccelTable>& found) { table = found; }))
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return table;
}

// Handle 0 means that the insert failed; it comes back as a null HACCEL, with the reason Insert
// gave as the last error.
HACCEL InsertAccel(std::shared_ptr<const AccelTable> table) {
    DWORD error = ERROR_SUCCESS;
    const UINT_PTR handle = s_accels.Insert(std::move(table), winhandle::kAnyType, error);
    if (handle == 0)
        SetLastError(error);
    return reinterpret_cast<HACCEL>(handle);
}

// The first entry of the module's table with the id, or nullptr with the last error and a log line.
template <class T>
const T* FindById(HINSTANCE module, std::span<const T> platform::res::ModuleResources::*table, UINT id,
                  const char* call) {
    const platform::res::ModuleResources* resources = platform::FindResourceModule(module);
    // The last error is already set here: FindResourceModule left ERROR_RESOURCE_DATA_NOT_FOUND,
    // which tells an unregistered module apart from an id that the module lacks.
    if (!resources) {
        winui::UiLog("%s: resource %u asked of a module that is not registered", call, id);
        return nullptr;
    }
    const std::span<const T>& entries = resources->*table;
    // A linear search in table order, so of two entries with the same id the first wins.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const T& e) { return e.id == id; });
    if (found == entries.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        winui::UiLog("%s: no resource %u in module %s", call, id, ModuleName(resources));
        return nullptr;
    }
    return &*found;
}

} // namespace

namespace winui {

// Takes an id packed into the pointer itself or a decimal text after '#'. On false, id is
// untouched and no error is set; NamedResourceId adds the error and the log line.
bool ResourceId(LPCSTR name, UINT& id) {
    if (IS_INTRESOURCE(name)) {
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    // "#123" names resource 123.
    if (name[0] != '#' || name[1] == '\0')
        return false;
    UINT value = 0;
    for (const char* p = name + 1; *p; ++p) {
        // The size test comes before the multiplication, so value never passes 65535 * 10 + 9 =
        // 655359 and cannot wrap, however long the text is. "#700000" is refused at its sixth
        // digit; "#70000" ends the loop with 70000 and is refused by the check below.
        if (*p < '0' || *p > '9' || value > 0xFFFF)
            return false;
        value = value * 10 + static_cast<UINT>(*p - '0');
    }
    if (value > 0xFFFF)
        return false;
    id = value;
    return true;
}

bool NamedResourceId(LPCSTR name, UINT& id, const char* call) {
    // Null needs its own test: its high bits are zero, so IS_INTRESOURCE would take it for the id
    // 0.
    if (!name || !ResourceId(name, id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        UiLog("%s: resources are named by number here, not \"%s\"", call, name ? name : "(null)");
        return false;
    }
    return true;
}

} // namespace winui

namespace platform {

HINSTANCE RegisterResourceModule(const res::ModuleResources* resources) {
    if (!resources) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    // Moving a raw pointer only copies it, so resources can still name the module in the log line
    // below.
    const UINT_PTR handle = s_modules.Insert(std::move(resources), winhandle::kAnyType, error);
    if (handle == 0) {
        SetLastError(error);
        winui::UiLog("RegisterResourceModule: no handle left for module %s", ModuleName(resources));
    }
    return reinterpret_cast<HINSTANCE>(handle);
}

BOOL UnregisterResourceModule(HINSTANCE module) {
    const res::ModuleResources* resources = nullptr;
    // The handle goes first, so that new lookups of the module fail before its shared tables and
    // pictures are released.
    if (!s_modules.Take(reinterpret_cast<UINT_PTR>(module), winhandle::kAnyType, resources)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<HACCEL> accels;
    {
        std::lock_guard<std::mutex> guard(s_sharedLock);
        // An erased iterator is dead, so the loop goes on from the one erase returns. The handles
        // are set aside in accels and their tables dropped once the lock is released.
        for (auto it = s_sharedAccels.begin(); it != s_sharedAccels.end();) {
            if (it->first.first == module) {
                accels.push_back(it->second);
                it = s_sharedAccels.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (HACCEL accel : accels) {
        // Lets go of the table at the end of each pass; a MatchAccelerator call still running
        // keeps its own reference until it returns.
        std::shared_ptr<const AccelTable> dropped;
        s_accels.Take(reinterpret_cast<UINT_PTR>(accel), winhandle::kAnyType, dropped);
    }
    winui::ReleaseModulePictures(module);
    return TRUE;
}

const res::ModuleResources* FindResourceModule(HINSTANCE module) {
    const res::ModuleResources* resources = nullptr;
    if (!s_modules.Find(reinterpret_cast<UINT_PTR>(module), winhandle::kAnyType,
                        [&](const res::ModuleResources* found) { resources = found; }))
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return resources;
}

const res::Dialog* FindDialogTemplate(HINSTANCE module, UINT id) {
    return FindById(module, &res::ModuleResources::dialogs, id, "FindDialogTemplate");
}

const res::ToolBar* FindToolBar(HINSTANCE module, UINT id) {
    return FindById(module, &res::ModuleResources::toolBars, id, "FindToolBar");
}

WORD MatchAccelerator(HACCEL handle, UINT message, WPARAM key, bool shift, bool control, bool alt) {
    constexpr UINT kKeyDown = 0x0100, kChar = 0x0102, kSysKeyDown = 0x0104, kSysChar = 0x0106;
    const std::shared_ptr<const AccelTable> table = FindAccel(handle);
    if (!table)
        return 0;
    const bool virtualKey = message == kKeyDown || message == kSysKeyDown;
    if (!virtualKey && message != kChar && message != kSysChar)
        return 0;
    // The first entry that fits wins. With {FVIRTKEY | FCONTROL, 'S', 40}, a WM_KEYDOWN of key
    // 0x53 with only control held returns 40; with shift held as well the FSHIFT test differs and
    // the entry is passed over. FNOINVERT plays no part.
    for (const ACCEL& entry : table->entries) {
        if (((entry.fVirt & FVIRTKEY) != 0) != virtualKey || entry.key != key)
            continue;
        // Alt must agree for character entries too, unlike shift and control: an entry for 'a'
        // without FALT does not match while Alt is held.
        if (((entry.fVirt & FALT) != 0) != alt)
            continue;
        // A character already says whether shift or control made it.
        if (virtualKey && (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control))
            continue;
        return entry.cmd;
    }
    return 0;
}

} // namespace platform

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int max) {
    if (!buffer || max <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Emptied before the lookup, so that the buffer holds a valid string on the failures below
    // too.
    buffer[0] = '\0';
    const platform::res::String* entry = FindById(module, &platform::res::ModuleResources::strings, id, "LoadString");
    if (!entry)
        return 0;
    if (!entry->text) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const std::size_t length = std::strlen(entry->text);
    // One byte is kept for the terminator: "Hello" with max 4 copies "Hel" and returns 3. With max
    // 1 nothing fits, and the result is 0 although the string exists.
    const int count = static_cast<int>(std::min<std::size_t>(length, static_cast<std::size_t>(max - 1)));
    std::memcpy(buffer, entry->text, static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    if (!winui::NamedResourceId(name, id, "LoadMenu"))
        return nullptr;
    const platform::res::Menu* menu = FindById(module, &platform::res::ModuleResources::menus, id, "LoadMenu");
    if (!menu)
        return nullptr;
    const HMENU top = CreateMenu();
    if (!top)
        return nullptr;
    // The menus open at each level; an item of level n goes into levels[n].
    std::vector<HMENU> levels{top};
    for (const platform::res::MenuItem& item : menu->items) {
        // levels holds the top menu and the popups open at this point, so an item can lie at most
        // one level below the last popup. After a plain item of level 0 its size is 1, and an item
        // of level 1 is refused.
        if (item.level < 0 || static_cast<std::size_t>(item.level) >= levels.size()) {
            winui::UiLog("LoadMenu: menu %u of module %s has an item of level %d outside any popup", id,
                         ModuleName(platform::FindResourceModule(module)), item.level);
            // Destroyed before the error is set, so that nothing DestroyMenu does can replace the
            // code the caller reads.
            DestroyMenu(top);
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        // Closes the popups deeper than this item. For popup File (level 0), Open (1), popup Edit
        // (0), levels is {top, File} at Open and shrinks to {top} before Edit is appended and
        // pushed.
        levels.resize(static_cast<std::size_t>(item.level) + 1);
        bool added;
        if (item.flags & MF_POPUP) {
            const HMENU popup = CreatePopupMenu();
            // With MF_POPUP, AppendMenu takes the submenu's handle in place of an id, so item.id
            // is not used. Once attached, the popup goes with DestroyMenu(top); one that could not
            // be attached must be destroyed on its own.
            added = popup && AppendMenuA(levels.back(), item.flags, reinterpret_cast<UINT_PTR>(popup), item.text);
            if (added)
                levels.push_back(popup);
            else if (popup)
                DestroyMenu(popup);
        } else {
            added = AppendMenuA(levels.back(), item.flags, item.id, item.text);
        }
        if (!added) {
            DestroyMenu(top);
            return nullptr;
        }
    }
    return top;
}

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    if (!winui::NamedResourceId(name, id, "LoadAccelerators"))
        return nullptr;
    const platform::res::Accelerators* accelerators =
        FindById(module, &platform::res::ModuleResources::accelerators, id, "LoadAccelerators");
    if (!accelerators)
        return nullptr;
    // Held from the search to the emplace, so that two threads loading the same table cannot both
    // build one and get different handles.
    std::lock_guard<std::mutex> guard(s_sharedLock);
    const auto key = std::make_pair(module, id);
    if (auto found = s_sharedAccels.find(key); found != s_sharedAccels.end())
        return found->second;
    try {
        auto table = std::make_shared<AccelTable>();
        for (const platform::res::Accel& entry : accelerators->entries)
            table->entries.push_back(ACCEL{entry.fVirt, entry.key, entry.cmd});
        // DestroyAcceleratorTable tests this field to leave the table alone;
        // CreateAcceleratorTableA keeps it null, so its tables can be freed.
        table->module = module;
        const HACCEL handle = InsertAccel(std::move(table));
        if (handle)
            s_sharedAccels.emplace(key, handle);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto table = std::make_shared<AccelTable>();
        table->entries.assign(entries, entries + count);
        return InsertAccel(std::move(table));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int CopyAcceleratorTableA(HACCEL handle, LPACCEL entries, int count) {
    const std::shared_ptr<const AccelTable> table = FindAccel(handle);
    if (!table)
        return 0;
    const int size = static_cast<int>(table->entries.size());
    if (!entries)
        return size;
    // A count of 10 against 3 entries copies 3, and a negative count becomes 0.
    const int copied = std::clamp(count, 0, size);
    std::copy_n(table->entries.begin(), copied, entries);
    return copied;
}

BOOL DestroyAcceleratorTable(HACCEL handle) {
    const std::shared_ptr<const AccelTable> table = FindAccel(handle);
    if (!table)
        return FALSE;
    // A loaded table is shared by every caller that loaded it and lives as long as its module.
    if (table->module)
        return TRUE;
    std::shared_ptr<const AccelTable> dropped;
    // Take can still fail when another thread destroyed the handle after FindAccel; that caller
    // gets FALSE. The entries are freed when the last shared_ptr to them goes.
    return s_accels.Take(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType, dropped) ? TRUE : FALSE;
}
