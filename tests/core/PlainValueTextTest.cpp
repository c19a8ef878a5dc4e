// Number text in preset documents must not depend on the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/PlainValueText.h"

namespace {

// snprintf follows the process locale, so this is a reference only while the C locale is active.
// 1e300 needs 301 digits, a point, six decimals and the terminator, which fits in 512 bytes.
std::string PrintfF(double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

// Selects a comma-decimal locale for the test's lifetime, if the system has one.
class CommaLocale {
public:
    CommaLocale()
    {
        // A null name only queries. The result is copied because a later setlocale call may
        // overwrite the string it points to.
        const char* old = std::setlocale(LC_ALL, nullptr);
        mOld = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            // For a locale that is not installed setlocale returns null and changes nothing, so
            // the next spelling can be tried.
            if (std::setlocale(LC_ALL, name)) {
                mActive = true;
                break;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, mOld.c_str()); }
    bool Active() const { return mActive; }

private:
    std::string mOld;
    bool mActive = false;
};

// Includes the sign of negative zero, values that vanish at six decimals, such as 1e-7, and values
// near a rounding boundary in the sixth, such as 0.0000015.
const double kValues[] = {
    0.0,    -0.0,  2.0,     -12.5, 0.5, 1.0 / 3.0, 20000.0, 1e-7, 0.0000005, 0.0000015, 123456789.123456789,
    -144.0, 1e300, 9.999e-8};

} // namespace

TEST(PlainValueText, MatchesCLocalePrintf)
{
    for (double v : kValues)
        EXPECT_EQ(FormatPlainValue(v), PrintfF(v)) << v;
    EXPECT_EQ(FormatPlainValue(0.0), "0.000000");
    EXPECT_EQ(FormatPlainValue(-12.5), "-12.500000");
}

TEST(PlainValueText, ParsesWhatScanfReads)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Leading blanks and a plus sign are accepted, and reading stops at the first character that
    // cannot continue the number: "12dB" gives 12.
    const Case cases[] = {
        {"0.5", 0.5},   {"  -12.5", -12.5}, {"+3", 3.0},       {"1e3", 1000.0},          {"12dB", 12.0},
        {"0x10", 16.0}, {"2.000000", 2.0},  {"inf", INFINITY}, {"-Infinity", -INFINITY},
    };
    for (const Case& c : cases) {
        double v = -1.0;
        ASSERT_TRUE(ParsePlainValue(c.text, &v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
        double viaScanf = -1.0;
        ASSERT_EQ(std::sscanf(c.text, "%lf", &viaScanf), 1) << c.text;
        EXPECT_EQ(v, viaScanf) << c.text;
    }
    double v = 0.0;
    EXPECT_TRUE(ParsePlainValue("nan", &v));
    // NaN is unequal to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(v));
}

TEST(PlainValueText, RefusesTextWithoutNumber)
{
    for (const char* text : {"", "abc", "  ", ",5", "-"}) {
        double v = 7.0;
        EXPECT_FALSE(ParsePlainValue(text, &v)) << text;
        // A refused text must not overwrite the caller's value.
        EXPECT_EQ(v, 7.0);
    }
    double v = 7.0;
    EXPECT_FALSE(ParsePlainValue(nullptr, &v));
}

TEST(PlainValueText, CommaDecimalLocaleWritesAndReadsLikeC)
{
    CommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale (de_DE.UTF-8) on this system; run scripts/deps as root";
    char check[32];
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    // Without a decimal comma in printf the checks below would pass without proving anything.
    ASSERT_STREQ(check, "0,5") << "the selected locale does not use a decimal comma";
    EXPECT_EQ(FormatPlainValue(0.5), "0.500000");
    EXPECT_EQ(FormatPlainValue(-12.25), "-12.250000");
    double v = 0.0;
    ASSERT_TRUE(ParsePlainValue("0.5", &v));
    EXPECT_EQ(v, 0.5);
    ASSERT_TRUE(ParsePlainValue("-1234.125000", &v));
    EXPECT_EQ(v, -1234.125);
}
