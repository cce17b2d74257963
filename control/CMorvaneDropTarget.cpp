#include "control/CMorvaneDropTarget.h"

bool CMorvaneDropTarget::Accepts(IDataObject* data) {
    if (!data)
        return false;
    for (const CLIPFORMAT format : {CLIPFORMAT(CF_TEXT), CLIPFORMAT(CF_HDROP)}) {
        FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (data->QueryGetData(&wanted) == S_OK)
            return true;
    }
    return false;
}

HRESULT CMorvaneDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    m_accepting = Accepts(data);
    if (effect)
        *effect = m_accepting ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT CMorvaneDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    if (effect)
        *effect = m_accepting ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT CMorvaneDropTarget::DragLeave() {
    m_accepting = false;
    return S_OK;
}

HRESULT CMorvaneDropTarget::Drop(IDataObject*, DWORD, POINTL, DWORD* effect) {
    m_accepting = false;
    if (effect)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}
