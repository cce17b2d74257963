// OLE drag and drop on the receiving side: registration by window, and a drag through Qt's event path
// reaching the target of the window or of its nearest registered ancestor with the dragged data.
#include <string>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/oleidl.h"
#include "platform/mfc/COleDataSource.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Records each call and reads the data it is handed; answers `answer` to every step.
class RecordingTarget final : public IDropTarget {
public:
    // Only the two interfaces implemented here are given out. Any other request sets the pointer
    // to null, as COM requires on failure, and takes no reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = riid == IID_IUnknown || riid == IID_IDropTarget ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Reaching zero deletes nothing. The count serves only to show how many references others
    // hold.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; } // lives on the test's stack
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
        calls.push_back("DragEnter " + std::to_string(keys));
        Read(data);
        at = point;
        *effect = answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        calls.push_back("DragOver");
        *effect = answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        calls.push_back("DragLeave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("Drop");
        Read(data);
        *effect = answer;
        return S_OK;
    }

    // Reads the data during the call that delivers it and copies it into the members, so the
    // checks can run after the drag is over. Text and files are emptied first, so a format that is
    // not offered shows as empty.
    void Read(IDataObject* data) {
        text.clear();
        files.clear();
        FORMATETC textFormat{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data->GetData(&textFormat, &medium) == S_OK) {
            // The text is copied up to its first zero byte, so the block must contain the
            // terminator.
            text = static_cast<const char*>(GlobalLock(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
            EXPECT_EQ(medium.hGlobal, nullptr);
        }
        FORMATETC fileFormat{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (data->GetData(&fileFormat, &medium) == S_OK) {
            // For CF_HDROP the global memory handle is itself the drop handle, so the medium's
            // handle can be queried directly.
            const HDROP drop = reinterpret_cast<HDROP>(medium.hGlobal);
            char name[260];
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            for (UINT i = 0; i < DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0); ++i) {
                DragQueryFileA(drop, i, name, sizeof name);
                files.push_back(name);
            }
            ReleaseStgMedium(&medium);
            EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << "released with the medium";
        }
        FORMATETC privateFormat{128, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (data->GetData(&privateFormat, &medium) == S_OK) {
            // Taken by block size and not up to the first zero, because private data may contain
            // zero bytes. GlobalSize gives the length.
            block.assign(static_cast<const char*>(GlobalLock(medium.hGlobal)), GlobalSize(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        // The format is one that the source may have, but a medium mask of 0 accepts no way of
        // passing it. The refusal should therefore name the medium, not the format.
        FORMATETC otherMedium{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, 0};
        otherTymed = data->QueryGetData(&otherMedium);
    }

    // Starts at 0 and not at 1, as the test itself holds no counted reference; the value is what
    // the registration holds.
    int refs = 0;
    DWORD answer = DROPEFFECT_COPY;
    std::vector<std::string> calls;
    std::string text;
    std::vector<std::string> files;
    std::string block; // of the private format 128
    POINTL at{0, 0};
    HRESULT otherTymed = S_OK;
};

using UiOleDrop = UiTest;

TEST_F(UiOleDrop, RegistrationByWindow) {
    const HWND top = Keep(MakeTop(0, 0, 200, 100, WS_OVERLAPPED | WS_VISIBLE));
    RecordingTarget target;
    // The target is valid here, so the result can only be about the handle. The next line reverses
    // this with a real window and no target.
    EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(0x12345), &target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(top, nullptr), E_INVALIDARG);
    EXPECT_EQ(RevokeDragDrop(top), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RegisterDragDrop(top, &target), S_OK);
    EXPECT_EQ(target.refs, 1) << "the registration holds a reference";
    EXPECT_EQ(RegisterDragDrop(top, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RevokeDragDrop(top), S_OK);
    // Revoking gives back the one reference that registering took.
    EXPECT_EQ(target.refs, 0);
    EXPECT_EQ(RevokeDragDrop(top), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(UiOleDrop, ADragReachesTheTargetOfTheWindowOrItsAncestor) {
    const HWND top = Keep(MakeTop(0, 0, 200, 100, WS_OVERLAPPED | WS_VISIBLE));
    const HWND child = MakeChild(top, 1, 20, 10, 80, 60);
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    // The child has no registration, so the search has to climb to top. The point is in the
    // child's own coordinates.
    const DragResult taken = DragAndDrop(child, POINT{5, 6}, "1.2.3|text", {"/disc/IMAGES/IM1"});
    EXPECT_TRUE(taken.entered);
    EXPECT_TRUE(taken.dropped);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DragEnter " + std::to_string(MK_LBUTTON), "DragOver", "Drop"}));
    EXPECT_EQ(target.text, "1.2.3|text");
    // The target sees a Windows path: the host path is put under drive C and its slashes are
    // turned round.
    EXPECT_EQ(target.files, (std::vector<std::string>{"C:\\disc\\IMAGES\\IM1"}));
    EXPECT_EQ(target.otherTymed, DV_E_TYMED);
    // Converted through the child and not through top, because the drag point was given relative
    // to the child.
    POINT screen{5, 6};
    ClientToScreen(child, &screen);
    EXPECT_EQ(target.at.x, screen.x) << "points are in screen coordinates";
    EXPECT_EQ(target.at.y, screen.y);

    // A target that refuses: the drag is not taken.
    target.calls.clear();
    target.answer = DROPEFFECT_NONE;
    const DragResult refused = DragAndDrop(top, POINT{5, 6}, "text", {});
    EXPECT_FALSE(refused.entered);
    EXPECT_FALSE(refused.dropped);
    // DragEnter still ran and read the data, which this time held no files, so the list from the
    // first drag is gone.
    EXPECT_TRUE(target.files.empty());

    ASSERT_EQ(RevokeDragDrop(top), S_OK);
    target.calls.clear();
    DragAndDrop(child, POINT{5, 6}, "text", {});
    EXPECT_TRUE(target.calls.empty()) << "a revoked target hears nothing";
}

// The performer is a plain function and can carry no state of its own, so the test passes it the
// window and reads back what it received through these globals.
platform::DragBlocks g_carried;
DWORD g_allowed = 0;
HWND g_over = nullptr;
// Takes the place of a real drag: it notes the blocks and the allowed effects, drops at once on
// g_over and returns the effect that the target reported.
DWORD Carry(const platform::DragBlocks& blocks, DWORD allowed) {
    g_carried = blocks;
    g_allowed = allowed;
    return platform::DropBlocksOn(g_over, POINT{10, 10}, blocks, MK_CONTROL);
}

TEST_F(UiOleDrop, ADataSourceOffersItsBlocksAndTheDropSaysWhatTheTargetDid) {
    const HWND top = Keep(MakeTop(0, 0, 200, 100, WS_OVERLAPPED | WS_VISIBLE));
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    g_over = top;
    platform::SetDragPerformer(&Carry);
    COleDataSource source;
    // An empty source does not get as far as the target, as the untouched call list shows next.
    EXPECT_EQ(source.DoDragDrop(), DWORD(DROPEFFECT_NONE)) << "nothing cached, nothing dragged";
    EXPECT_TRUE(target.calls.empty());
    // The memory is handed to the data source by CacheGlobalData, which then owns it, so the test
    // does not free it.
    const auto blockOf = [](const std::string& bytes) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        return memory;
    };
    source.CacheGlobalData(128, blockOf(std::string("old", 4)));
    // The count of 5 takes in the three characters and both zero bytes; without it the string
    // would end at the first zero.
    source.CacheGlobalData(128, blockOf(std::string("a|b\0\0", 5)));
    source.CacheGlobalData(CF_TEXT, blockOf(std::string("text", 5)));
    target.answer = DROPEFFECT_MOVE;
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), DWORD(DROPEFFECT_MOVE));
    EXPECT_EQ(g_allowed, DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE));
    ASSERT_EQ(g_carried.size(), 2u) << "a newer block of a format replaces the older";
    // There is no DragOver between the two: this route goes straight from entering to dropping.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DragEnter " + std::to_string(MK_CONTROL), "Drop"}));
    EXPECT_EQ(target.block, std::string("a|b\0\0", 5));
    EXPECT_EQ(target.text, "text");
    // A target that refuses on entering gets no drop.
    target.calls.clear();
    target.answer = DROPEFFECT_NONE;
    EXPECT_EQ(source.DoDragDrop(), DWORD(DROPEFFECT_NONE));
    // The refusal is given in DragEnter, so the target is told that the drag has left and its Drop
    // is not called.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"DragEnter " + std::to_string(MK_CONTROL), "DragLeave"}));
    source.Empty();
    EXPECT_EQ(source.DoDragDrop(), DWORD(DROPEFFECT_NONE));
    // The performer is set for the whole process, so it is taken out again before other tests run.
    platform::SetDragPerformer(nullptr);
    EXPECT_EQ(RevokeDragDrop(top), S_OK);
}

} // namespace
} // namespace uitest
