/*
 * Settles on a format when a drag enters and hands dropped text on as a private copy. DragEnter
 * records its choice in m_allowed and m_format, DragOver and Drop work from that record, and
 * DragLeave or a completed drop clears it. A drop therefore needs a preceding DragEnter that found
 * a format; otherwise no data is fetched.
 */
#include "control/CMorvaneDropTarget.h"

#include <cstring>
#include <string>

#include "platform/ui/winuser.h"

namespace {

constexpr CLIPFORMAT kAccepted[] = {CF_TEXT, CF_HDROP};

FORMATETC FormatOf(CLIPFORMAT format) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

} // namespace

DWORD CMorvaneDropTarget::ComputeEffect(bool allowed, DWORD keyState, DWORD offered) {
    if (!allowed)
        return DROPEFFECT_NONE;
    const bool control = keyState & MK_CONTROL;
    const bool shift = keyState & MK_SHIFT;
    DWORD wanted = DROPEFFECT_NONE;
    if (control && shift)
        wanted = DROPEFFECT_LINK;
    else if (control)
        wanted = DROPEFFECT_COPY;
    else if (shift)
        wanted = DROPEFFECT_MOVE;
    // A held key is binding: when the source does not offer its effect the answer is none, with no
    // fallback. With copy and link offered (1 | 4 = 5), Shift wants move (2), 5 & 2 is 0 and the
    // drop is refused, while no key at all gives copy.
    if (wanted != DROPEFFECT_NONE)
        return (offered & wanted) ? wanted : DROPEFFECT_NONE;
    for (const DWORD effect : {DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_MOVE), DWORD(DROPEFFECT_LINK)})
        if (offered & effect)
            return effect;
    return DROPEFFECT_NONE;
}

HRESULT CMorvaneDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) {
    m_allowed = false;
    m_format = 0;
    for (const CLIPFORMAT format : kAccepted) {
        FORMATETC wanted = FormatOf(format);
        if (data && data->QueryGetData(&wanted) == S_OK) {
            m_format = format;
            m_allowed = true;
            break;
        }
    }
    // On input *effect holds the effects the source offers, on return the one chosen.
    if (effect)
        *effect = ComputeEffect(m_allowed, keyState, *effect);
    return S_OK;
}

HRESULT CMorvaneDropTarget::DragOver(DWORD keyState, POINTL, DWORD* effect) {
    if (effect)
        *effect = ComputeEffect(m_allowed, keyState, *effect);
    return S_OK;
}

HRESULT CMorvaneDropTarget::DragLeave() {
    m_allowed = false;
    m_format = 0;
    return S_OK;
}

HRESULT CMorvaneDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) {
    if (!data)
        return E_INVALIDARG;
    const DWORD offered = effect ? *effect : DROPEFFECT_NONE;
    if (ComputeEffect(m_allowed, keyState, offered) != DROPEFFECT_NONE && m_format != 0) {
        FORMATETC wanted = FormatOf(m_format);
        STGMEDIUM medium{};
        // A failed GetData leaves nothing to release; after a successful one the medium belongs to
        // this method, and TRUE from OnDrop has it freed here.
        if (data->GetData(&wanted, &medium) == S_OK && OnDrop(m_format, medium))
            ReleaseStgMedium(&medium);
    }
    m_allowed = false;
    m_format = 0;
    if (effect)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

BOOL CMorvaneDropTarget::OnDrop(CLIPFORMAT format, STGMEDIUM& medium) {
    if (format != CF_TEXT || medium.tymed != TYMED_HGLOBAL || !medium.hGlobal)
        return TRUE; // file names: welcome under the cursor, ignored
    // The text is bounded by its block: a sender need not terminate it.
    const SIZE_T size = ::GlobalSize(medium.hGlobal);
    const char* text = static_cast<const char*>(::GlobalLock(medium.hGlobal));
    if (text && m_receiver) {
        // A receiver may re-enter drag and drop (a dialog): it works on its own copy.
        const TextReceiver receiver = m_receiver;
        // Copied while the block is still locked: four characters without a terminator give length
        // 4, "ab" and a zero give 2.
        const std::string copy(text, strnlen(text, size));
        ::GlobalUnlock(medium.hGlobal);
        receiver(copy.data(), copy.size());
        return TRUE;
    }
    if (text)
        ::GlobalUnlock(medium.hGlobal);
    return TRUE;
}
