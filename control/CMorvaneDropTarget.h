#pragma once
// The drop target of a display control's window: it takes text (CF_TEXT) and file names (CF_HDROP) in
// global memory, and refuses every other drag. What a drop then does belongs to the control's drop
// handling; until that exists a drop is answered DROPEFFECT_NONE, so a source never takes it for done.
#include "platform/com/com_object.h"
#include "platform/com/oleidl.h"

class CMorvaneDropTarget final : public CComObjectOf<IDropTarget, &IID_IDropTarget> {
public:
    // Made with one reference, which its maker releases.
    static CMorvaneDropTarget* Create() { return new CMorvaneDropTarget; }

    // True when the data offers text or file names in global memory.
    static bool Accepts(IDataObject* data);

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

private:
    CMorvaneDropTarget() = default;
    ~CMorvaneDropTarget() override = default;

    bool m_accepting = false; // the drag over the window offers what the control takes
};
