#pragma once
// What the image view's event handlers and cine modes ask of the main frame: its toolbars, the preset
// panel and the readout. The main frame implements it and sets gViewerFrame; its members may be called
// from worker threads (the frame carries them to its own thread). Without one nothing is shown.

class IViewerFrame {
public:
    virtual ~IViewerFrame() = default;

    virtual void SetMultiFrameFlag(int flag) = 0;
    // 1 while the automatic cine runs.
    virtual int IsAutoCineActive() = 0;
    // Sets or clears the automatic-cine flags and the remembered cine command.
    virtual void SetAutoCineActive(int active) = 0;
    virtual void ShowPresetControls(int flag) = 0;
    virtual void ShowDensity(int type, double value) = 0;
    virtual void ShowSurface(int type, double value) = 0;
    virtual int SetImagePresets(const double* widths, const double* centres, int count, int ctFlag) = 0;
    // The preset panel's user-entry index, its selected preset and whether it is active.
    virtual int GetUserPresetIndex() = 0;
    virtual int GetSelectedPreset() = 0;
    virtual int IsPresetPanelActive() = 0;
    virtual int ShowUserContrast(int width, int centre) = 0;
    virtual int SetOriginContrast(int width, int centre) = 0;
    virtual int SelectContrastPreset(int index) = 0;
    virtual int SetCurrentWindowValues(int width, int centre) = 0;
    virtual void UpdatePresetButtons() = 0;
    virtual void ReleaseToolButtons(int group) = 0;
    virtual void EnableEffect(int type) = 0;
};

extern IViewerFrame* gViewerFrame;
