#pragma once
// What the image engine asks of the control that owns it: the control's modes, the keys of the shown image
// and the events the engine's steps fire. The control implements it and hands itself to
// CMorvane::SetControl; the engine works without one (every mode off, no event fired).
#include "platform/mfc/CString.h"

class CWnd;

class MorvaneEngineHost {
public:
    virtual ~MorvaneEngineHost() = default;

    // The control's modes as the engine's steps test them.
    virtual BOOL IsPrintWindowMode() const = 0;
    virtual BOOL IsScrollZoom() const = 0;
    virtual BOOL IsViewerMode() const = 0;
    virtual BOOL IsDependentMode() const = 0;
    // The zoom the control keeps for the next fit after an export render.
    virtual float GetStoredZoom() const = 0;

    // The keys of the shown image: its ImageStateKey, series and SOP Instance UIDs.
    virtual CString GetImageStateKey() const = 0;
    virtual CString GetSeriesUID() const = 0;
    virtual CString GetSopInstanceUID() const = 0;
    // The window the annotation layer draws for; null when it has none yet.
    virtual CWnd* GetEngineWindow() = 0;

    // The control's own cursor again, when another one is shown.
    virtual void RestoreCursor() = 0;
    virtual void FireCurWidthAndCenter(long width, long centre) = 0;
    virtual void FireUserDefinedContrast(long width, long centre) = 0;
    virtual void FireZoomMinAtteint() = 0;
};
