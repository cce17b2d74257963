#pragma once
// The drop target of a display control's window. It takes text (CF_TEXT) and file names (CF_HDROP) in
// global memory, the first of the two the drag offers; a dropped text goes to the receiver, dropped files
// are shown as welcome by the cursor but change nothing. What a drop does is computed from the keys held
// and the effects the source offers.
#include <cstddef>
#include <functional>

#include "platform/com/com_object.h"
#include "platform/com/oleidl.h"

class CMorvaneDropTarget final : public CComObjectOf<IDropTarget, &IID_IDropTarget> {
public:
    // Gets a dropped text of at most length bytes (not necessarily terminated).
    using TextReceiver = std::function<void(const char* text, std::size_t length)>;

    // Made with one reference, which its maker releases.
    static CMorvaneDropTarget* Create(TextReceiver receiver = nullptr) {
        return new CMorvaneDropTarget(std::move(receiver));
    }
    // The window is going: later drops reach no one.
    void DropReceiver() { m_receiver = nullptr; }

    // What a drop would do: none without an accepted format; Ctrl and Shift link, Ctrl copies, Shift moves,
    // each only when offered; without keys copy, else move, else link, as offered.
    static DWORD ComputeEffect(bool allowed, DWORD keyState, DWORD offered);

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

private:
    explicit CMorvaneDropTarget(TextReceiver receiver) : m_receiver(std::move(receiver)) {}
    ~CMorvaneDropTarget() override = default;
    // The data in the chosen format, handed on; TRUE when the medium is to be released.
    BOOL OnDrop(CLIPFORMAT format, STGMEDIUM& medium);

    TextReceiver m_receiver;
    bool m_allowed = false;  // the drag over the window offers a format the control takes
    CLIPFORMAT m_format = 0; // that format, chosen on entering
};
