// Event dispatch: hit search, mouse capture, host gestures around bound controls, mouse-over,
// keys, automation clicks, the value editor and the text it brings back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CLocaleText.h"
#include "core/PluginBase.h"
#include "gui/framework/IGraphics.h"

namespace {

// Decimal separator that a "k" or "K" stands for, and what it multiplies by.
constexpr double kKiloFactor = 1000.0;

} // namespace

// Common start of the mouse handlers. The modifiers go into mLastMouseMod, and the handlers read
// them back from there into a local copy, so a control that writes through the pointer it receives
// leaves the stored state alone. A null mod is stored as a default IMouseMod.
void IGraphics::BeginMouseCall(const IMouseMod* mod, bool wheel)
{
    IMouseMod copy = mod ? *mod : IMouseMod();
    if (wheel)
        copy.W = true;
    mLastMouseMod.store(copy);
    BindGuiThread();
}

// Searches from the highest index down, so where controls overlap the one added last wins. Hidden
// controls are passed over, and so are greyed ones unless the search is for mouse-over and the
// control asks for it; the search then goes on to what lies beneath. Gives -1 when nothing is hit.
int IGraphics::FindHitControl(int x, int y, bool forMouseOver) const
{
    for (int i = mControls.GetSize() - 1; i >= 0; --i) {
        const IControl* control = mControls.Get(i);
        if (control->IsHidden())
            continue;
        if (control->IsGreyed() && !(forMouseOver && control->MOWhenGreyed()))
            continue;
        if (control->HitTest(x, y))
            return i;
    }
    return -1;
}

// Checks the stored capture against the control list, so an index that no longer yields a control
// counts as no capture and callers fall back to a hit search.
int IGraphics::CaptureIndex() const
{
    return mControls.Get(mMouseCapture) ? mMouseCapture : -1;
}

// A captured index bypasses the filters of FindHitControl, and a control can become hidden or
// greyed during a press. Callers that may hold such an index come through here before they pass on
// an event.
IControl* IGraphics::EventTarget(int index) const
{
    IControl* control = mControls.Get(index);
    return control && !control->IsHidden() && !control->IsGreyed() ? control : nullptr;
}

void IGraphics::ResetMouseState()
{
    mTurnedControl.store(-1);
    mMouseCapture = -1;
    mMouseX = -1;
    mMouseY = -1;
}

// Shared by the single and the double press. It records the capture, the turned control and the
// start point for drag deltas before it opens the host gesture. OnMouseUp is the counterpart that
// ends the gesture, so the two must keep the same condition on the parameter index.
IControl* IGraphics::BeginPress(int index, int x, int y)
{
    IControl* control = mControls.Get(index);
    if (!control)
        return nullptr;
    mMouseCapture = index;
    mTurnedControl.store(index);
    mMouseX = x;
    mMouseY = y;
    const int param = control->ParamIdx();
    if (param >= 0 && mPlug)
        mPlug->BeginParamGesture(param);
    return control;
}

void IGraphics::OnMouseDown(int x, int y, const IMouseMod* mod)
{
    BeginMouseCall(mod);
    mMouseIsDown.store(true);
    // Clears what the last press left behind, so a press that hits nothing ends with no capture
    // and no turned control.
    ResetMouseState();
    const int index = FindHitControl(x, y);
    IControl* control = BeginPress(index, x, y);
    if (!control)
        return;
    IMouseMod copy = mLastMouseMod.load();
    control->OnMouseDown(x, y, &copy);
}

void IGraphics::OnMouseUp(int x, int y, const IMouseMod* mod)
{
    BeginMouseCall(mod);
    mMouseIsDown.store(false);
    const int capture = CaptureIndex();
    // The capture comes first: a button released outside the control still reaches the one that
    // was pressed. This must be read before ResetMouseState clears it.
    const int index = capture >= 0 ? capture : FindHitControl(x, y);
    ResetMouseState();
    IControl* control = mControls.Get(index);
    if (!control)
        return;
    // A control hidden or greyed while it held the capture gets no call, but its gesture still ends.
    if (EventTarget(index)) {
        IMouseMod copy = mLastMouseMod.load();
        control->OnMouseUp(x, y, &copy);
    }
    const int param = control->ParamIdx();
    if (param >= 0 && mPlug)
        mPlug->EndParamGesture(param);
}

void IGraphics::OnMouseDrag(int x, int y, const IMouseMod* mod)
{
    BeginMouseCall(mod);
    mMouseIsDown.store(true);
    IControl* control = EventTarget(CaptureIndex());
    // Without a usable captured control there is nothing to drag. An event at the unchanged
    // position is dropped too, so the control is not called with two zero deltas.
    if (!control || (x == mMouseX && y == mMouseY))
        return;
    // Deltas run from the last handled position, at first the point of the press: from (100, 50)
    // to (104, 47) gives dX 4 and dY -3. The stored position moves on before the control is
    // called.
    const int dX = x - mMouseX;
    const int dY = y - mMouseY;
    mMouseX = x;
    mMouseY = y;
    IMouseMod copy = mLastMouseMod.load();
    control->OnMouseDrag(x, y, dX, dY, &copy);
}

bool IGraphics::OnMouseDoubleClick(int x, int y, const IMouseMod* mod)
{
    BeginMouseCall(mod);
    ResetMouseState();
    const int index = FindHitControl(x, y);
    // The second press of a double-click is a press: the mouse is down, the control holds the
    // capture and the host gesture runs until the next mouse up, so whatever the control changes
    // counts as the user's.
    IControl* control = BeginPress(index, x, y);
    if (!control)
        return false;
    mMouseIsDown.store(true);
    IMouseMod copy = mLastMouseMod.load();
    // Such a control gets a second ordinary press in place of the double-click, and the result
    // true tells the caller which of the two happened.
    if (control->DblAsSingleClick()) {
        control->OnMouseDown(x, y, &copy);
        return true;
    }
    control->OnMouseDoubleClick(x, y, &copy);
    return false;
}

void IGraphics::OnMouseWheel(int x, int y, const IMouseMod* mod, int delta)
{
    BeginMouseCall(mod, true);
    const int capture = CaptureIndex();
    const int index = capture >= 0 ? capture : FindHitControl(x, y);
    IControl* control = EventTarget(index);
    // Consecutive steps on one control are one turn.
    mTurnedControl.store(control ? index : -1);
    if (!control)
        return;
    IMouseMod copy = mLastMouseMod.load();
    control->OnMouseWheel(x, y, &copy, delta);
}

bool IGraphics::OnMouseHover(int x, int y, const IMouseMod* mod)
{
    BeginMouseCall(mod);
    // Moving off the control ends a turn of the wheel.
    const int turned = mTurnedControl.load();
    // Uses the same search as the wheel, without the mouse-over exception, so both agree on which
    // control is under the pointer. During a capture the turn is left alone, since the pointer may
    // leave the control while dragging.
    if (turned >= 0 && CaptureIndex() < 0 && FindHitControl(x, y) != turned)
        mTurnedControl.store(-1);
    if (!MouseOverHandling())
        return false;
    const int capture = CaptureIndex();
    const int index = capture >= 0 ? capture : FindHitControl(x, y, true);
    IControl* control = mControls.Get(index);
    if (!control)
        return true;
    mMouseX = x;
    mMouseY = y;
    IMouseMod copy = mLastMouseMod.load();
    control->OnMouseHover(x, y, &copy);
    // The new control hears of the hover before the previous one hears that the mouse left.
    // mMouseOver changes only after both calls.
    if (mMouseOver != index) {
        if (IControl* previous = mControls.Get(mMouseOver))
            previous->OnMouseLeave();
    }
    mMouseOver = index;
    return true;
}

bool IGraphics::OnKeyDown(int x, int y, int key)
{
    BindGuiThread();
    const int capture = CaptureIndex();
    const int index = capture >= 0 ? capture : FindHitControl(x, y);
    // Index 0 gets no keys, just like a miss; OnFileDrop and FindParamForAutomationClick exclude
    // it in the same way.
    IControl* control = index > 0 ? EventTarget(index) : nullptr;
    return control ? control->OnKeyDown(x, y, key) : false;
}

void IGraphics::OnFileDrop(const char* path, int x, int y)
{
    if (!mEnableFileDrops || !path)
        return;
    BindGuiThread();
    const int capture = CaptureIndex();
    const int index = capture >= 0 ? capture : FindHitControl(x, y);
    if (IControl* control = index > 0 ? EventTarget(index) : nullptr)
        control->OnFileDrop(path);
}

int IGraphics::FindParamForAutomationClick(int x, int y)
{
    const int capture = CaptureIndex();
    const int target = capture >= 0 ? capture : FindHitControl(x, y);
    mAutomationClickParam = target > 0 ? mControls.Get(target)->ParamIdx() : -1;
    return mAutomationClickParam;
}

// Reading the parameter also clears it, so one automation click is delivered once and later calls
// give -1 until the next search.
int IGraphics::TakeAutomationClickParam()
{
    const int param = mAutomationClickParam;
    mAutomationClickParam = -1;
    return param;
}

// Enums, and bools that have display texts, get a popup menu whose choice is applied here at once.
// Other parameters get a text entry filled with the current value.
void IGraphics::OpenValueEditor(IControl* control, IParam* param, IRECT* rect)
{
    if (!control || !param || !rect)
        return;
    const int type = param->Type();
    const bool chooser =
        type == IParam::kTypeEnum || (type == IParam::kTypeBool && param->DisplayTextCount() > 0);
    if (!chooser) {
        char text[64];
        param->FormatValueText(param->Value(), text, false);
        IText style = control->GetText();
        CreateTextEntry(control, &style, rect, text, param);
        return;
    }
    char current[IParam::kMaxTextLength + 1];
    param->FormatValueText(param->Value(), current, true);
    // The texts in value order, so that a choice maps to the value it stands for whatever order
    // the texts were defined in.
    struct Entry {
        int value;
        const char* text;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < param->DisplayTextCount(); ++i) {
        Entry entry{0, nullptr};
        entry.text = param->DisplayTextAt(i, &entry.value);
        entries.push_back(entry);
    }
    // Being stable, the sort keeps texts that share a value in the order they were defined. Values
    // 2, 0, 1 are listed as 0, 1, 2.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.value < b.value; });
    IPopupMenu menu;
    for (const Entry& entry : entries)
        menu.AddItem(entry.text, -1, std::strcmp(entry.text, current) == 0 ? IPopupMenuItem::kChecked : 0);
    if (CreateIPopupMenu(&menu, rect) != &menu)
        return;
    // Items were added in the order of entries, so the chosen index is also the index there. The
    // range check covers a menu closed without a choice.
    const int chosen = menu.GetChosenItemIdx();
    if (chosen < 0 || chosen >= static_cast<int>(entries.size()))
        return;
    control->ApplyUserValue(param->ToNormalized(entries[static_cast<size_t>(chosen)].value));
}

void IGraphics::ApplyEnteredText(IControl* control, IParam* param, const char* text)
{
    if (!control || !param || !text)
        return;
    double value = 0.0;
    int textValue = 0;
    const int type = param->Type();
    if ((type == IParam::kTypeBool || type == IParam::kTypeEnum) &&
        param->ValueForDisplayText(text, &textValue)) {
        value = textValue;
    } else if (ParseValueText(text, &value)) {
        // Only a parsed number is negated: with a negated display, a typed 6 becomes -6. A value
        // found through its display text is already the parameter's own.
        if (param->NegateDisplay())
            value = -value;
    } else {
        return; // not a number: the old value stays
    }
    // A typed value is a user gesture, as a menu choice is: the handler sees the mouse down with
    // the left button, and the host a touch around the change.
    const int paramIdx = control->ParamIdx();
    // Starts from the last stored modifiers, so the others stay as they were while the left button
    // is set for the change and cleared after it.
    IMouseMod mod = mLastMouseMod.load();
    mod.L = true;
    mLastMouseMod.store(mod);
    mMouseIsDown.store(true);
    BindGuiThread();
    if (paramIdx >= 0 && mPlug)
        mPlug->BeginParamGesture(paramIdx);
    control->ApplyUserValue(param->ToNormalized(value));
    if (paramIdx >= 0 && mPlug)
        mPlug->EndParamGesture(paramIdx);
    mMouseIsDown.store(false);
    mod.L = false;
    mLastMouseMod.store(mod);
}

bool IGraphics::ParseValueText(const char* text, double* value)
{
    if (!text || !value)
        return false;
    std::string copy(text);
    size_t k = copy.find('k');
    if (k == std::string::npos)
        k = copy.find('K');
    // The letter takes the place of the decimal point: "4k7" is read as 4.7 and gives 4700, "10k"
    // as "10." and gives 10000. A lower-case k is looked for first, and one letter is replaced.
    if (k != std::string::npos)
        copy[k] = '.';
    double number = 0.0;
    // NaN is refused along with text that does not scan, and *value is then left untouched.
    if (!ScanDoubleCLocale(copy.c_str(), &number) || std::isnan(number))
        return false;
    *value = k != std::string::npos ? number * kKiloFactor : number;
    return true;
}

// Gives 0.0 for unreadable text, which looks the same as a typed zero; callers that must tell them
// apart need the overload with the bool result.
double IGraphics::ParseValueText(const char* text)
{
    double value = 0.0;
    return ParseValueText(text, &value) ? value : 0.0;
}
