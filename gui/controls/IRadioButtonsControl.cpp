// Radio button rows.
#include "gui/controls/IRadioButtonsControl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gui/framework/IGraphics.h"

namespace {

// Turns clicks on image buttons into a normalized value and that value back into a lit button. The
// n-button control stores i / (n - 1) on a press and rounds back to the index in Draw; the
// two-button control reads its state through State() for both. Each keeps unscaled images, derives
// the scaled ones from them in Rescale and then refreshes the rectangles, which hit testing and
// drawing share.
constexpr int kUnlitFrame = 1;
constexpr int kLitFrame = 2;

} // namespace

// Limiting the count to 1 to 5 keeps the fixed image arrays in range and the divisions by n away
// from zero.
IRadioButtonsControlN::IRadioButtonsControlN(PluginBase* plug, const IRECT& area, int paramIdx, int nButtons,
                                             IBitmapRef** images, int direction, bool reversed)
    : IControl(plug, IRECTResize::Scaled(area), paramIdx), mNButtons(std::clamp(nButtons, 1, kMaxButtons)),
      mReversed(reversed), mDirection(direction)
{
    for (int i = 0; i < mNButtons; ++i) {
        mImages[i] = images && images[i] ? *images[i] : IBitmapRef();
        mUnscaledImages[i] = mImages[i];
    }
    // LayoutButtons assigns by index, so the rectangles must exist before it runs.
    mRects.Resize(mNButtons);
    LayoutButtons();
}

void IRadioButtonsControlN::LayoutButtons()
{
    const int n = mNButtons;
    const IBitmapRef& image = mImages[0];
    const int w = image.W;
    // The first image sets the size of every button. Its frames are stacked vertically, so a
    // height of 60 with 2 frames gives buttons 30 high.
    const int h = static_cast<int>(static_cast<double>(image.H) / image.Frames());
    const IRECT r = mRECT;
    if (mDirection == kHorizontal) {
        if (!mReversed) {
            // A gap follows each button, the last included. Three buttons 20 wide in a width of
            // 100 leave 40, so the gap is 13 and the left edges lie 0, 33 and 66 from r.L.
            const int gap = static_cast<int>(static_cast<double>(r.R - r.L - n * w) / n);
            for (int i = 0, x = r.L; i < n; ++i, x += w + gap)
                mRects[i] = IRECT(x, r.T, x + w, r.T + h);
        } else {
            const int gap = n > 1 ? static_cast<int>(static_cast<double>(r.R - r.L - n * w) / (n - 1)) : 0;
            for (int i = 0, x = r.R - w - gap; i < n; ++i, x -= w + gap)
                mRects[i] = IRECT(x, r.T, x + w, r.T + h);
        }
    } else {
        if (!mReversed) {
            const int gap = static_cast<int>(static_cast<double>(r.B - r.T - n * h) / n);
            for (int i = 0, y = r.T; i < n; ++i, y += h + gap)
                mRects[i] = IRECT(r.L, y, r.L + w, y + h);
        } else {
            const int gap = n > 1 ? static_cast<int>(static_cast<double>(r.B - r.T - n * h) / (n - 1)) : 0;
            for (int i = 0, y = r.B - h - gap; i < n; ++i, y -= h + gap)
                mRects[i] = IRECT(r.L, y, r.L + w, y + h);
        }
    }
}

void IRadioButtonsControlN::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    if (IGraphics* gui = GetGUI())
        for (int i = 0; i < mNButtons; ++i)
            mImages[i] = gui->GetRescaledBitmap(&mUnscaledImages[i], scaleX, scaleY);
    SetBounds(GetScaledRect());
    // Must come last, because it reads mRECT and the size of the rescaled first image.
    LayoutButtons();
}

void IRadioButtonsControlN::OnMouseDown(int x, int y, IMouseMod* mod)
{
    // A negative default counts as none. Option then falls through to the button choice, even with
    // the right button, since the prompt requires Option to be up.
    if (mod && mod->A && DefaultValue() >= 0.0) {
        SetValue(DefaultValue());
        MarkDirty(true);
        return;
    }
    if (mod && mod->R && !mod->A) {
        PromptForValue();
        return;
    }
    for (int i = 0; i < mNButtons; ++i) {
        if (mRects[i].Contains(x, y)) {
            // The third of five buttons gives 2 / 4 = 0.5. A single button takes 0.0, as the
            // division would be 0 / 0.
            SetValue(mNButtons > 1 ? static_cast<double>(i) / (mNButtons - 1) : 0.0);
            break;
        }
    }
    MarkDirty(true);
}

bool IRadioButtonsControlN::Draw(IGraphics* graphics)
{
    const int n = mNButtons;
    const double v = GetValue();
    // Adding 0.5 rounds to the nearest button: with five, 0.7 gives 2.8 + 0.5 = 3.3 and lights
    // index 3. NaN is replaced first because converting it to int is undefined.
    const int lit = std::clamp(static_cast<int>((n - 1) * (std::isnan(v) ? 0.0 : v) + 0.5), 0, n - 1);
    const IChannelBlend blend = GetBlend();
    for (int i = 0; i < n; ++i)
        graphics->BlitBitmapFrame(&mImages[i], &mRects[i], i == lit ? kLitFrame : kUnlitFrame, &blend);
    return true;
}

// The temporary array lives until the base constructor returns, which is long enough because that
// constructor copies the images and keeps no pointer to the array.
IRadioButtonsControl_5::IRadioButtonsControl_5(PluginBase* plug, const IRECT& area, int paramIdx,
                                               IBitmapRef* image0, IBitmapRef* image1, IBitmapRef* image2,
                                               IBitmapRef* image3, IBitmapRef* image4, int direction,
                                               bool reversed)
    : IRadioButtonsControlN(plug, area, paramIdx, 5,
                            std::array<IBitmapRef*, 5>{image0, image1, image2, image3, image4}.data(),
                            direction, reversed)
{
}

IRadioButtonsControl_3::IRadioButtonsControl_3(PluginBase* plug, const IRECT& area, int paramIdx,
                                               IBitmapRef* image0, IBitmapRef* image1, IBitmapRef* image2,
                                               int direction, bool reversed)
    : IRadioButtonsControlN(plug, area, paramIdx, 3,
                            std::array<IBitmapRef*, 3>{image0, image1, image2}.data(), direction, reversed)
{
}

IRadioButtonsControl_2::IRadioButtonsControl_2(PluginBase* plug, const IRECT& area, int paramIdx,
                                               const IRECT& firstButton, IBitmapRef* firstImage,
                                               const IRECT& secondButton, IBitmapRef* secondImage)
    : IControl(plug, IRECTResize::Scaled(area), paramIdx)
{
    mRects.Resize(kButtons);
    mUnscaledRects.Resize(kButtons);
    mRects[0] = mUnscaledRects[0] = firstButton;
    mRects[1] = mUnscaledRects[1] = secondButton;
    mImages[0] = firstImage ? *firstImage : IBitmapRef();
    mImages[1] = secondImage ? *secondImage : IBitmapRef();
    mUnscaledImages[0] = mImages[0];
    mUnscaledImages[1] = mImages[1];
}

void IRadioButtonsControl_2::Rescale(double scaleX, double scaleY)
{
    IControl::Rescale(scaleX, scaleY);
    if (IGraphics* gui = GetGUI())
        for (int i = 0; i < kButtons; ++i)
            mImages[i] = gui->GetRescaledBitmap(&mUnscaledImages[i], scaleX, scaleY);
    SetBounds(GetScaledRect());
    // Starting from the unscaled rectangles keeps rounding errors from adding up over repeated
    // rescales.
    for (int i = 0; i < kButtons; ++i)
        mRects[i] = ScaleRectSpec(IRECTResize::Scaled(mUnscaledRects[i]));
}

int IRadioButtonsControl_2::State() const
{
    const double v = GetValue();
    // Rounds to the nearest of three states: 0.2 gives 0.9 and so state 0, 0.3 gives 1.1 and so
    // state 1.
    return std::clamp(static_cast<int>((kStates - 1) * (std::isnan(v) ? 0.0 : v) + 0.5), 0, kStates - 1);
}

void IRadioButtonsControl_2::OnMouseDown(int x, int y, IMouseMod* mod)
{
    // Unlike the n-button control, Option without a default ends here and pushes nothing.
    if (mod && mod->A) {
        if (DefaultValue() >= 0.0) {
            SetValue(DefaultValue());
            MarkDirty(true);
        }
        return;
    }
    int state = State();
    if (mRects[0].Contains(x, y))
        state = state == 1 ? 0 : 1;
    else if (mRects[1].Contains(x, y))
        state = state == 2 ? 0 : 2;
    // A press outside both buttons still snaps the value to its state: 0.3 reads as state 1 and is
    // stored as 0.5.
    SetValue(static_cast<double>(state) / (kStates - 1));
    MarkDirty(true);
}

bool IRadioButtonsControl_2::Draw(IGraphics* graphics)
{
    const int state = State();
    const IChannelBlend blend = GetBlend();
    // State 0 matches neither test, so both buttons are drawn unlit.
    graphics->BlitBitmapFrame(&mImages[0], &mRects[0], state == 1 ? kLitFrame : kUnlitFrame, &blend);
    graphics->BlitBitmapFrame(&mImages[1], &mRects[1], state == 2 ? kLitFrame : kUnlitFrame, &blend);
    return true;
}
