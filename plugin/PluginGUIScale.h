// The editor's size and scale: design size, scale limits and the "GUI Scale" choice.
#pragma once

#include <atomic>

struct PluginGUIScale {
    static constexpr int kDefaultScaleIndex = 2;

    // Host threads write these and the GUI tick reads them.
    // Set when the editor window opens for the first time.
    std::atomic<bool> mEditorOpened{false};
    // A new scale waits for the next GUI tick.
    std::atomic<bool> mRescalePending{false};
    double mBaseWidth = 836.0;
    double mBaseHeight = 740.0;
    std::atomic<double> mScaleX{1.0};
    std::atomic<double> mScaleY{1.0};
    double mDefaultScale = 1.0;
    double mMinScale = 0.5;
    double mMaxScale = 2.0;
    // Engine copy of "GUI Scale" (0 "50%" to 6 "200%").
    int mGUIScaleIndex = kDefaultScaleIndex;

    // The scale of a "GUI Scale" index, within [mMinScale, mMaxScale]; other indices give the default.
    double ScaleOfIndex(int index) const
    {
        const double scales[] = {mMinScale, 0.75, mDefaultScale, 1.25, 1.5, 1.75, mMaxScale};
        const double scale = (index >= 0 && index < 7) ? scales[index] : mDefaultScale;
        return scale < mMinScale ? mMinScale : (scale > mMaxScale ? mMaxScale : scale);
    }
};
