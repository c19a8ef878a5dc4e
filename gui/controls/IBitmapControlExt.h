// The image controls without drag logic: a film strip showing its value, the theme background, the
// switch that steps through its frames, the command button, the invisible command area, and the
// colour-text parser the editor's labels use.
#pragma once

#include "gui/framework/IBitmapRef.h"
#include "gui/framework/IColor.h"
#include "gui/framework/IControl.h"

// An image that shows its value as one of its frames; the editor writes the value itself.
class IBitmapControlExt : public IControl {
public:
    // Placed at (x, y) with the image's frame size in design units; no parameter.
    IBitmapControlExt(PluginBase* plug, int x, int y, IBitmapRef* image,
                      int blendMode = IChannelBlend::kBlendNone);

    void Rescale(double scaleX, double scaleY) override;
    bool Draw(IGraphics* graphics) final;
    // Where a single-frame image draws opaque pixels (a film strip's frame may change meanwhile).
    IRECT OpaqueArea(IGraphics* graphics, const IRECT& region) const final;
    int DisplayedFrame() const override;
    int DisplayedImageId() const override { return mUnscaledImage.ID; }

    const IBitmapRef& CurrentImage() const { return mImage; }

protected:
    IBitmapControlExt(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image, int blendMode);
    // Frames of the image at the current GUI scale (at least 1).
    int Frames() const { return mImage.Frames(); }

    IBitmapRef mImage;
    IBitmapRef mUnscaledImage;
};

// A full-size image at the window's origin that ignores the mouse: one per colour theme.
class IBackgroundControl : public IBitmapControlExt {
public:
    IBackgroundControl(PluginBase* plug, IBitmapRef* image);

    void OnMouseDown(int, int, IMouseMod*) override {}
    void OnMouseUp(int, int, IMouseMod*) override {}
    void OnMouseDoubleClick(int, int, IMouseMod*) override {}
};

// An image bound to a parameter: every click advances one frame and wraps to the first.
class ISwitchControl_Ext : public IBitmapControlExt {
public:
    ISwitchControl_Ext(PluginBase* plug, int x, int y, int paramIdx, IBitmapRef* image);

    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    // One more click.
    void OnMouseDoubleClick(int x, int y, IMouseMod* mod) override { OnMouseDown(x, y, mod); }
};

// An image button that sends a GUI command on every click; the editor sets whether it is lit.
class IClickControl1 : public IBitmapControlExt {
public:
    // A negative command sends nothing.
    IClickControl1(PluginBase* plug, int x, int y, int command, IBitmapRef* image);

    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseUp(int x, int y, IMouseMod* mod) override;
    void OnMouseDrag(int, int, int, int, IMouseMod*) override {}
    void OnMouseDoubleClick(int x, int y, IMouseMod* mod) override { OnMouseDown(x, y, mod); }
    void OnMouseWheel(int, int, IMouseMod*, int) override {}

    int Command() const { return mCommand; }

private:
    int mCommand;
};

// An area that draws nothing and sends a GUI command on every click.
class IInvisibleClickControl : public IControl {
public:
    // A negative command sends nothing.
    IInvisibleClickControl(PluginBase* plug, const IRECT& area, int command);

    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDoubleClick(int x, int y, IMouseMod* mod) override { OnMouseDown(x, y, mod); }
    bool Draw(IGraphics*) override { return true; }

    int Command() const { return mCommand; }

private:
    int mCommand;
};

// "#RRGGBB" with the given alpha. The first character is skipped whatever it is; hexadecimal digits
// are read up to the first other character (none gives 0, as does an empty or null text). Each
// channel is limited to 0..255.
IColor ParseHexColor(const char* text, int alpha);
