#pragma once
// OLE drag and drop, the receiving side: a window registers an IDropTarget with RegisterDragDrop and, while
// data is dragged over it, gets DragEnter, DragOver and DragLeave or Drop with an IDataObject offering the
// data. The data comes as text (CF_TEXT, Windows-1252) or file names (CF_HDROP), in global memory
// (TYMED_HGLOBAL); the receiver frees what GetData gives with ReleaseStgMedium. Points are in screen
// coordinates. A window without a target of its own gets the drag of its nearest registered ancestor.
#include "platform/com/unknwn.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/window_types.h"
#include "platform/win32/global_memory.h"

PLATFORM_API extern const IID IID_IDataObject;
PLATFORM_API extern const IID IID_IDropTarget;

typedef WORD CLIPFORMAT;

#define DVASPECT_CONTENT 1
#define TYMED_HGLOBAL 1

typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4

#define DV_E_FORMATETC (static_cast<HRESULT>(0x80040064u))
#define DV_E_TYMED (static_cast<HRESULT>(0x80040069u))
#define DRAGDROP_E_NOTREGISTERED (static_cast<HRESULT>(0x80040100u))
#define DRAGDROP_E_ALREADYREGISTERED (static_cast<HRESULT>(0x80040101u))
#define DRAGDROP_E_INVALIDHWND (static_cast<HRESULT>(0x80040102u))

typedef struct tagPOINTL {
    LONG x;
    LONG y;
} POINTL;

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd; // no target device: always null here
    DWORD dwAspect;
    LONG lindex; // -1: all of the data
    DWORD tymed;
} FORMATETC;

typedef struct tagSTGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
} STGMEDIUM;

// The data of a drag: the formats it offers and their contents.
struct IDataObject : IUnknown {
    // The data in a new medium the caller releases; DV_E_FORMATETC for a format or aspect not offered,
    // DV_E_TYMED for another medium.
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    // S_OK when GetData would give the format.
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) = 0;
};

// The receiver of drags over a window. Each call sets *effect to what a drop there would do.
struct IDropTarget : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                DWORD* effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
    virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// The target holds a reference until it is revoked or the window is destroyed. DRAGDROP_E_INVALIDHWND
// for a handle naming no window, E_INVALIDARG for a null target, DRAGDROP_E_ALREADYREGISTERED when the
// window has one.
PLATFORM_API HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
// DRAGDROP_E_NOTREGISTERED when the window has none.
PLATFORM_API HRESULT RevokeDragDrop(HWND hwnd);
// Frees the medium's memory (or releases its owner) and empties it.
PLATFORM_API void ReleaseStgMedium(STGMEDIUM* medium);

// ---- the giving side
#include <string>
#include <utility>
#include <vector>

namespace platform {
// The data of a drag: each clipboard format with the bytes of its global memory block.
using DragBlocks = std::vector<std::pair<CLIPFORMAT, std::string>>;
// Carries a drag instead of the mouse (tests run headless): gets the data and the effects allowed, returns
// the effect of the drop (DROPEFFECT_NONE when none took it).
using DragPerformer = DWORD (*)(const DragBlocks& blocks, DWORD allowed);
PLATFORM_API DragPerformer SetDragPerformer(DragPerformer performer);
// The data dragged over the window at the screen point and dropped there, as a person's drag ends: the
// effect its drop target answered, DROPEFFECT_NONE when it refused the data or has no target. CF_TEXT travels
// as text, other formats as their blocks.
PLATFORM_API DWORD DropBlocksOn(HWND hwnd, POINT screen, const DragBlocks& blocks, DWORD keyState);
} // namespace platform

// Drags the data with the mouse until a person drops it (or gives it up, Escape): the effect of the drop,
// DROPEFFECT_NONE when none took it. CF_TEXT goes to other programs as text; another format n as the
// private type "application/x-galdric-clipformat-n", which only this platform's windows read. GUI thread
// only.
PLATFORM_API DWORD OleDragBlocks(const platform::DragBlocks& blocks, DWORD allowed);
