// A plan of which controls end up hidden and greyed, worked out whole and then written as changes
// only: drawing never sees an intermediate state, and an unchanged control is not redrawn.
#pragma once

#include "core/TypedBuf.h"

class IGraphics;

class EditorVisibility {
public:
    // Sizes the plan for the GUI's controls; the only call that allocates.
    void Prepare(int controls);
    // Starts a plan in which no control's state is decided.
    void Begin();
    // Decides a control's hidden or greyed state; a later decision wins. Indices outside the
    // prepared range (or -1, an index never recorded) are ignored.
    void Hide(int index, bool hide);
    void Grey(int index, bool grey);
    // Decides every control bound to the parameter.
    void HideParam(const IGraphics* gui, int paramIdx, bool hide);
    void GreyParam(const IGraphics* gui, int paramIdx, bool grey);
    // Writes the decided states that differ from the controls' current ones.
    void Apply(IGraphics* gui) const;

private:
    static constexpr signed char kUndecided = -1;
    TypedBuf<signed char> mHidden;
    TypedBuf<signed char> mGreyed;
};
