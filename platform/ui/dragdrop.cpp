// File drops: the HDROP a WM_DROPFILES carries, and which windows accept them.
#include <cstring>
#include <memory>

#include "platform/detail/handle_table.h"
#include "platform/ui/detail/dragdrop_object.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/win32/errors.h"

namespace winui::dragdrop {

// The table hands out shared_ptr<const Drop>, so a drop does not change once it has a handle. A
// reader that has looked it up keeps it alive even if DragFinish releases the handle meanwhile.
struct Drop {
    std::vector<std::string> files;
    POINT point{};
};

namespace {

// Twelve index bits give at most 2^12 - 1 = 4095 drops alive at once, so a receiver that skips
// DragFinish uses up a slot for good.
constexpr winhandle::Layout kDropLayout{
    .tagBits = 4, .tag = 0xD, .indexBits = 12, .typeBits = 0, .maxSlots = (std::size_t{1} << 12) - 1};
using DropTable = winhandle::HandleTable<std::shared_ptr<const Drop>, kDropLayout>;

// The table is allocated on first use and never deleted, so it stays usable while static objects
// are destroyed at exit.
DropTable& Drops() {
    static auto* table = new DropTable;
    return *table;
}

// The callback copies the shared_ptr out; when no entry matches it does not run and the result
// stays null.
std::shared_ptr<const Drop> Find(HDROP drop) {
    std::shared_ptr<const Drop> found;
    Drops().Find(reinterpret_cast<UINT_PTR>(drop), winhandle::kAnyType,
                 [&](const std::shared_ptr<const Drop>& d) { found = d; });
    return found;
}

} // namespace

std::shared_ptr<const Drop> Lookup(HDROP drop);
bool Release(HDROP drop);

// Takes over the names and returns nullptr when memory for the drop runs out. The error Insert
// reports is not passed on to the last error.
HDROP CreateDrop(std::vector<std::string> files, POINT client) {
    std::shared_ptr<const Drop> drop;
    try {
        auto d = std::make_shared<Drop>();
        d->files = std::move(files);
        d->point = client;
        drop = std::move(d);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    DWORD error = 0;
    return reinterpret_cast<HDROP>(Drops().Insert(std::move(drop), 1, error));
}

bool Release(HDROP drop) {
    // Take moves the table's reference in here. The drop is freed on return unless a reader still
    // holds it.
    std::shared_ptr<const Drop> gone;
    return Drops().Take(reinterpret_cast<UINT_PTR>(drop), winhandle::kAnyType, gone);
}

std::shared_ptr<const Drop> Lookup(HDROP drop) {
    return Find(drop);
}

} // namespace winui::dragdrop

using namespace winui;

void DragAcceptFiles(HWND hWnd, BOOL accept) {
    auto w = ResolveWindow(hWnd, "DragAcceptFiles");
    if (!w)
        return;
    {
        // input::DropFiles tests this bit under the same lock before it creates a drop.
        std::lock_guard<std::mutex> guard(WindowLock());
        if (accept)
            w->exStyle |= WS_EX_ACCEPTFILES;
        else
            w->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
    }
    if (w->hasWidget && backend::IsGuiThread())
        backend::SetAcceptDrops(hWnd, accept != FALSE);
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    auto d = dragdrop::Lookup(drop);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Must come before the range test, which would treat this value as an index that is too large
    // and answer 0.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(d->files.size());
    if (index >= d->files.size())
        return 0;
    const std::string& name = d->files[index];
    if (buffer && size > 0) {
        // One byte is kept for the terminator: a name of 10 characters and a size of 5 copy 4
        // characters, end with a zero and return 4.
        const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
        return static_cast<UINT>(n);
    }
    // The length leaves out the terminator, so a caller sizing its buffer from it adds one.
    return static_cast<UINT>(name.size());
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
    auto d = dragdrop::Lookup(drop);
    if (!d || !point)
        return FALSE;
    *point = d->point;
    return TRUE;
}

void DragFinish(HDROP drop) {
    dragdrop::Release(drop);
}
