// One automatable parameter: its definition, its plain value and the conversions to the
// normalized 0–1 range that controls use.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/ICustomShape.h"
#include "core/TypedBuf.h"

class IParam {
public:
    enum Type { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };

    // Longest name, label or display text in characters; longer texts are cut.
    static constexpr int kMaxTextLength = 31;
    static constexpr int kMaxDisplayPrecision = 6;

    // One named value of an enumeration (or a labelled value of any parameter).
    struct DisplayText {
        int mValue = 0;
        char mText[kMaxTextLength + 1] = {};
    };

    IParam() = default;
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // Definitions: called once per parameter by the parameter table, before any other use. Each
    // keeps a kind that is already set, removes all display texts and sets value = default.
    void DefineEnum(const char* name, int defaultValue, int count, const char* label = "");
    void DefineInt(const char* name, int defaultValue, int minimum, int maximum, const char* label = "");
    // shape 0 keeps the current exponent.
    void DefineDouble(const char* name, double defaultValue, double minimum, double maximum, double step,
                      const char* label = "", double shape = 1.0);
    // Power curve spanning the range's decades; raises minimum and maximum to at least the step.
    void SetDecadeShape();
    void AddDisplayText(int value, const char* text);
    // Switches the custom shape on and empties its point list; the points follow with AddShapePoint.
    void StartCustomShape();
    // Appends a point to this parameter's custom shape; answers the new count.
    int AddShapePoint(double value, double normalized)
    {
        return AddShapePoint(mCustomShape, value, normalized);
    }
    // The same for a stand-alone shape (the meter needles).
    static int AddShapePoint(ICustomShape& shape, double value, double normalized)
    {
        return shape.AddPoint(value, normalized);
    }

    // Conversions. ToPlain clamps the position to 0–1, shapes it, rounds stepped kinds to the step
    // (half-way up) and limits the result to the maximum. ToNormalized clamps the value to the range
    // (and the custom shape's span); NaN goes to the minimum.
    double ToPlain(double normalized) const;
    double ToNormalized(double plain) const;
    double CurrentNormalized() const { return ToNormalized(Value()); }
    // value = ToPlain(position). A NaN position is refused: the value stays.
    void SetFromNormalized(double normalized);
    // Stores the value clamped to [minimum, maximum] without snapping to the step. Answers false and
    // stores nothing for NaN.
    bool SetClamped(double plain);

    double Value() const { return mValue.load(std::memory_order_relaxed); }
    // Direct store; every caller keeps the value inside [minimum, maximum].
    void SetValue(double plain) { mValue.store(plain, std::memory_order_relaxed); }

    // Writes the value as text into out (cut to outSize - 1 bytes, always terminated): the display
    // text of the value truncated toward zero when asked for and present, else the number.
    void FormatValueText(double plain, char* out, size_t outSize, bool useDisplayTexts) const;
    template <size_t N> void FormatValueText(double plain, char (&out)[N], bool useDisplayTexts) const
    {
        FormatValueText(plain, out, N, useDisplayTexts);
    }
    // The plain value as its number text shows it: rounded to the display precision the way the text
    // rounds (a value of 0.9999999992 shown as "1.0" is 1). Rules that must agree with what the user
    // reads compare this, not the stored value.
    double DisplayedValue(double plain) const;

    // Text of the first entry with that value; "" when none.
    const char* DisplayTextFor(int value) const;
    const char* ParamName() const { return mName; }
    // "" when the current value has a non-empty display text, else the label.
    const char* UnitLabel() const;
    int DisplayTextCount() const { return mDisplayTexts.GetSize(); }
    // Entry at index in definition order (its value written to value when given); "" and nothing
    // written for an index outside the list.
    const char* DisplayTextAt(int index, int* value = nullptr) const;
    // First entry whose text equals text exactly: true and its value written; false and nothing
    // written when none matches.
    bool ValueForDisplayText(const char* text, int* value) const;

    int Type() const { return mType; }
    double Min() const { return mMin; }
    double Max() const { return mMax; }
    double Step() const { return mStep; }
    double Shape() const { return mShape; }
    double Default() const { return mDefault; }
    int DisplayPrecision() const { return mDisplayPrecision; }
    const char* Label() const { return mLabel; }
    bool NegateDisplay() const { return mNegateDisplay; }
    bool CanAutomate() const { return mCanAutomate; }
    bool UsesCustomShape() const { return mUseCustomShape; }
    const ICustomShape& CustomShape() const { return mCustomShape; }
    bool IsPresetParam() const { return mIsPresetParam; }
    void SetIsPresetParam(bool isPresetParam) { mIsPresetParam = isPresetParam; }
    // Stepped kinds (all but double) round plain values to the step.
    bool IsStepped() const { return mType != kTypeDouble; }

private:
    void BeginDefinition(int type, const char* name, const char* label, double defaultValue);

    int mType = kTypeNone;
    // Drawing reads the value on the GUI thread without the plug-in lock.
    std::atomic<double> mValue{0.0};
    double mMin = 0.0;
    double mMax = 1.0;
    double mStep = 1.0;
    double mShape = 1.0;
    double mDefault = 0.0;
    bool mUseCustomShape = false;
    int mDisplayPrecision = 0;
    char mName[kMaxTextLength + 1] = {};
    char mLabel[kMaxTextLength + 1] = {};
    bool mNegateDisplay = false;
    bool mCanAutomate = true;
    ICustomShape mCustomShape;
    bool mIsPresetParam = true;
    TypedBuf<DisplayText> mDisplayTexts;
};
