#pragma once
// What the image view asks of the main frame: the measurement readouts and the window-preset panel. The
// main frame implements it and sets gImageViewFrame; without one the view shows nothing there.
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
};

extern IImageViewFrame* gImageViewFrame;
