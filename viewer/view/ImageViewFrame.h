#pragma once
// What the image view asks of the main frame: the measurement readouts and the window-preset panel. The
// main frame implements it and sets gImageViewFrame; without one the view shows nothing there.
// What EnableEffect tells the frame: the frame refuses grid and series changes while a cine mode runs.
enum CineModeEffect : int { kCineModeEnded = 1, kCineModeStarted = 2 };

class IImageViewFrame {
public:
    virtual ~IImageViewFrame() = default;
    virtual void ShowDensity(int kind, double value) = 0;
    virtual void ShowSurface(int kind, double value) = 0;
    // The number of presets, which is also the index of the user entry.
    virtual int GetPresetCount() = 0;
    virtual void SelectContrastPreset(int index) = 0;
    virtual void ShowUserContrast(int width, int centre) = 0;
    // Reads the annotation level settings into gAnnotLevel, gAnnotLevelOff and gAnnotApplyChoice.
    virtual void LoadAnnotationLevel() = 0;

    // What the controls' events and the cine modes show; these may be called from worker threads (the
    // frame carries them to its own thread).
    virtual void SetMultiFrameFlag(int) {}
    // 1 while the automatic cine runs.
    virtual int IsAutoCineActive() { return 0; }
    // Sets or clears the automatic-cine flags and, when clearing, the remembered cine command.
    virtual void SetAutoCineActive(int) {}
    virtual void ShowPresetControls(int) {}
    virtual void SetImagePresets(const double*, const double*, int, int) {}
    virtual int GetSelectedPreset() { return 0; }
    virtual int IsPresetPanelActive() { return 0; }
    virtual void SetOriginContrast(int, int) {}
    virtual void SetCurrentWindowValues(int, int) {}
    virtual void UpdatePresetButtons() {}
    virtual void ReleaseToolButtons(int) {}
    virtual void EnableEffect(int) {}
};

extern IImageViewFrame* gImageViewFrame;
