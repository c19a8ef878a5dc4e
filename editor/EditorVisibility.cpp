// The visibility plan of the editor's controls.
#include "editor/EditorVisibility.h"

#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"

// Collects hide and grey decisions by control index, then writes them to the controls in one pass.
// Prepare sizes both arrays, Begin resets them to undecided, the Hide and Grey calls record 1 or
// 0, and Apply compares each entry with its control. Prepare has to follow the creation of the
// controls, since the setters drop any index past the size it was given.
void EditorVisibility::Prepare(int controls)
{
    mHidden.Resize(controls);
    mGreyed.Resize(controls);
    Begin();
}

void EditorVisibility::Begin()
{
    for (int i = 0; i < mHidden.GetSize(); ++i)
        mHidden[i] = mGreyed[i] = kUndecided;
}

void EditorVisibility::Hide(int index, bool hide)
{
    if (index >= 0 && index < mHidden.GetSize())
        mHidden[index] = hide ? 1 : 0;
}

void EditorVisibility::Grey(int index, bool grey)
{
    if (index >= 0 && index < mGreyed.GetSize())
        mGreyed[index] = grey ? 1 : 0;
}

void EditorVisibility::HideParam(const IGraphics* gui, int paramIdx, bool hide)
{
    for (int i = 0; i < gui->NControls(); ++i)
        if (gui->GetControl(i)->ParamIdx() == paramIdx)
            Hide(i, hide);
}

void EditorVisibility::GreyParam(const IGraphics* gui, int paramIdx, bool grey)
{
    for (int i = 0; i < gui->NControls(); ++i)
        if (gui->GetControl(i)->ParamIdx() == paramIdx)
            Grey(i, grey);
}

void EditorVisibility::Apply(IGraphics* gui) const
{
    for (int i = 0; i < mHidden.GetSize(); ++i) {
        IControl* c = gui->GetControl(i);
        if (!c)
            continue;
        // Undecided is tested first: -1 == 1 is false, so without that test a hidden control that
        // nobody decided on would be shown.
        if (mHidden[i] != kUndecided && c->IsHidden() != (mHidden[i] == 1))
            c->Hide(mHidden[i] == 1);
        if (mGreyed[i] != kUndecided && c->IsGreyed() != (mGreyed[i] == 1))
            c->GreyOut(mGreyed[i] == 1);
    }
}
