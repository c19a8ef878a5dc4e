// Parameter definitions, value conversions and value texts.
#include "core/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CLocaleText.h"

namespace {

void CopyText(char* out, const char* text)
{
    // The bound includes the terminator, so at most 31 characters are kept, and each target array
    // has exactly that size. A null text becomes an empty one.
    std::snprintf(out, IParam::kMaxTextLength + 1, "%s", text ? text : "");
}

// Number of decimals that make the step a whole number, by repeated multiplication, at most 6.
int PrecisionFromStep(double step)
{
    int precision = 0;
    double s = step;
    // A step of 0.25 goes to 2.5 and then 25, so the precision is 2. The cap ends the loop for
    // steps such as 1/3 that do not become whole.
    while (precision < IParam::kMaxDisplayPrecision && s != std::floor(s)) {
        ++precision;
        s *= 10.0;
    }
    return precision;
}

// Display texts are matched on the value truncated toward zero; values beyond int are never matched.
bool TruncateToInt(double v, int* out)
{
    // The negated test makes NaN fail too; casting NaN or an out-of-range double to int is
    // undefined. Truncation lets 2.9 match 2 and -0.7 match 0.
    if (!(std::fabs(v) < 2147483648.0))
        return false;
    *out = static_cast<int>(v);
    return true;
}

} // namespace

void IParam::BeginDefinition(int type, const char* name, const char* label, double defaultValue)
{
    if (mType == kTypeNone)
        mType = type;
    mDisplayTexts.Clear();
    CopyText(mName, name);
    CopyText(mLabel, label);
    // The caller sets the range only after this returns, so nothing clamps the default here; it
    // has to lie inside that range already.
    SetValue(defaultValue);
    mDefault = defaultValue;
}

void IParam::DefineEnum(const char* name, int defaultValue, int count, const char* label)
{
    BeginDefinition(kTypeEnum, name, label, defaultValue);
    mMin = 0.0;
    // Four entries give the range 0 to 3. A count below 2 still gets a maximum of 1, because
    // ToNormalized divides by the width of the range.
    mMax = count >= 2 ? count - 1 : 1.0;
    mStep = 1.0;
    mDisplayPrecision = 0;
    mShape = 1.0;
}

void IParam::DefineInt(const char* name, int defaultValue, int minimum, int maximum, const char* label)
{
    BeginDefinition(kTypeInt, name, label, defaultValue);
    mMin = minimum;
    mMax = std::max(static_cast<double>(maximum), static_cast<double>(minimum) + 1.0);
    mStep = 1.0;
    mDisplayPrecision = 0;
    mShape = 1.0;
}

void IParam::DefineDouble(const char* name, double defaultValue, double minimum, double maximum, double step,
                          const char* label, double shape)
{
    BeginDefinition(kTypeDouble, name, label, defaultValue);
    mMin = minimum;
    mMax = std::max(maximum, minimum + step);
    mStep = step;
    mDisplayPrecision = PrecisionFromStep(step);
    // ToNormalized takes 1 / mShape, so a zero exponent must not be stored.
    if (shape != 0.0)
        mShape = shape;
}

void IParam::SetDecadeShape()
{
    mMin = std::max(mMin, mStep);
    mMax = std::max(mMax, mStep);
    // For 20 to 20000 the exponent becomes 3, so position 0.5 gives 20 + 19980 * 0.125 = 2517.5.
    // Equal ends give 0 decades and keep the old exponent.
    const double decades = std::log10(mMax) - std::log10(mMin);
    if (decades != 0.0)
        mShape = decades;
}

void IParam::AddDisplayText(int value, const char* text)
{
    DisplayText entry;
    entry.mValue = value;
    CopyText(entry.mText, text);
    mDisplayTexts.Add(entry);
}

void IParam::StartCustomShape()
{
    mUseCustomShape = true;
    mCustomShape.Clear();
}

double IParam::ToPlain(double normalized) const
{
    double x = normalized;
    if (!(x >= 0.0))
        x = 0.0;
    x = std::min(x, 1.0);
    double result = mUseCustomShape ? mCustomShape.ToPlain(x) : mMin + (mMax - mMin) * std::pow(x, mShape);
    if (IsStepped())
        result = mStep * std::floor(result / mStep + 0.5);
    // Rounding can pass a maximum that is not a multiple of the step: with step 4 and maximum 10,
    // 10 rounds to 12 and is cut back.
    return std::min(result, mMax);
}

double IParam::ToNormalized(double plain) const
{
    double v = plain;
    if (!(v >= mMin))
        v = mMin;
    v = std::min(v, mMax);
    if (mUseCustomShape)
        return mCustomShape.ToNormalized(v);
    // Inverse of the power curve in ToPlain: with range 0 to 10 and exponent 2, 2.5 gives 0.25 to
    // the power 1/2, which is 0.5.
    return std::pow((v - mMin) / (mMax - mMin), 1.0 / mShape);
}

void IParam::SetFromNormalized(double normalized)
{
    if (std::isnan(normalized))
        return;
    SetValue(ToPlain(normalized));
}

bool IParam::SetClamped(double plain)
{
    if (std::isnan(plain))
        return false;
    SetValue(plain < mMin ? mMin : std::min(plain, mMax));
    return true;
}

void IParam::FormatValueText(double plain, char* out, size_t outSize, bool useDisplayTexts) const
{
    if (!out || outSize == 0)
        return;
    int whole = 0;
    if (useDisplayTexts && DisplayTextCount() > 0 && TruncateToInt(plain, &whole)) {
        const char* text = DisplayTextFor(whole);
        if (text[0]) {
            std::snprintf(out, outSize, "%s", text);
            return;
        }
    }
    const double n = mNegateDisplay ? -plain : plain;
    if (mDisplayPrecision > 0) {
        FormatCLocale(out, outSize, "%.*f", mDisplayPrecision, n);
        return;
    }
    // Adding 0.5 before floor rounds halves upward, so 2.5 shows as 3 and -2.5 as -2.
    const double rounded = std::floor(n + 0.5);
    if (std::fabs(rounded) < 2147483648.0)
        FormatCLocale(out, outSize, "%d", static_cast<int>(rounded));
    else
        FormatCLocale(out, outSize, "%.0f", rounded); // beyond int, and inf or nan, as printf shows them
}

double IParam::DisplayedValue(double plain) const
{
    char text[64];
    // Display texts are off because a name would not scan back as the number. With precision 1,
    // 0.96 becomes "1.0" and is answered as 1.
    FormatValueText(plain, text, false);
    double shown = plain;
    if (!ScanDoubleCLocale(text, &shown))
        return plain;
    return mNegateDisplay ? -shown : shown;
}

const char* IParam::DisplayTextFor(int value) const
{
    for (int i = 0; i < mDisplayTexts.GetSize(); ++i)
        if (mDisplayTexts[i].mValue == value)
            return mDisplayTexts[i].mText;
    return "";
}

const char* IParam::UnitLabel() const
{
    int whole = 0;
    if (TruncateToInt(Value(), &whole) && DisplayTextFor(whole)[0])
        return "";
    return mLabel;
}

const char* IParam::DisplayTextAt(int index, int* value) const
{
    if (index < 0 || index >= mDisplayTexts.GetSize())
        return "";
    if (value)
        *value = mDisplayTexts[index].mValue;
    return mDisplayTexts[index].mText;
}

bool IParam::ValueForDisplayText(const char* text, int* value) const
{
    if (!text)
        return false;
    for (int i = 0; i < mDisplayTexts.GetSize(); ++i) {
        // Stored texts are cut to 31 characters, so a longer text never matches.
        if (std::strcmp(mDisplayTexts[i].mText, text) == 0) {
            if (value)
                *value = mDisplayTexts[i].mValue;
            return true;
        }
    }
    return false;
}
