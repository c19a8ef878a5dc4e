// The scalable part of a control: its layout in design units and the reference offsets and scale
// factors of the last rescale, from which its rectangles in pixels are computed.
#pragma once

#include "gui/framework/IRECT.h"
#include "gui/framework/IRECTResize.h"

class IResize {
public:
    static constexpr int kDefaultReference = 100;

    explicit IResize(const IRECTResize& layout) : mLayout(layout) {}
    virtual ~IResize() = default;

    // Stores the factors; controls with images fetch their scaled copies here.
    virtual void Rescale(double scaleX, double scaleY);

    // The control's own layout at the current offsets and factors.
    IRECT GetScaledRect() const { return ScaleRectSpec(mLayout, mLayout.selector); }
    // A given layout resolved the same way, in the form this control's own layout selects.
    IRECT ScaleRectSpec(const IRECTResize& given) const { return ScaleRectSpec(given, mLayout.selector); }

    void SetReference(int refX, int refY)
    {
        mRefX = refX;
        mRefY = refY;
    }
    void SetScale(double scaleX, double scaleY)
    {
        mScaleX = scaleX;
        mScaleY = scaleY;
    }
    double ScaleX() const { return mScaleX; }
    double ScaleY() const { return mScaleY; }
    const IRECTResize& Layout() const { return mLayout; }
    // Controls that do not take part keep their rectangles and images through every rescale.
    bool TakesPartInRescale() const { return mTakesPartInRescale; }
    void SetTakesPartInRescale(bool takesPart) { mTakesPartInRescale = takesPart; }

protected:
    int mRefX = kDefaultReference;
    int mRefY = kDefaultReference;
    double mScaleX = 1.0;
    double mScaleY = 1.0;

private:
    IRECT ScaleRectSpec(const IRECTResize& layout, int selector) const;
    int ResolveX(int value, int mode) const;
    int ResolveY(int value, int mode) const;

    IRECTResize mLayout;
    bool mTakesPartInRescale = true;
};
