// The printed preset document layout and the reader's checks at document level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/PresetDocument.h"
#include "support/CommaLocale.h"
#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "tests/core/TestFiles.h"

namespace {

// The strings hold characters that XML treats specially: a line break, a tab, quotes, angle
// brackets and ampersands. The "&#x41;" in data is plain text that must come back as these six
// characters, not as the letter A. A change here needs a matching change in the golden fixture.
PresetDocument GoldenDocument()
{
    PresetDocument doc;
    doc.vendor = "Velmorande";
    doc.product = "Ostrel";
    doc.hasData = true;
    doc.data = "line\ntwo & &#x41;";
    doc.presetName = "Kick & <Snare> '1'";
    doc.params = {{"In Volume L", 0.0}, {"Tab\tName", -12.5}, {"Say \"hi\"", 20000.0}};
    return doc;
}

} // namespace

TEST(PresetDocument, PrintsTheStoredLayoutByteForByte)
{
    EXPECT_EQ(GoldenDocument().Print(), ReadFixture("PresetDocumentGolden.xml"));
}

TEST(PresetDocument, ReadThenPrintGivesIdenticalBytes)
{
    const std::string text = ReadFixture("PresetDocumentGolden.xml");
    PresetDocument doc;
    // Vendor and product are passed in as the expected identity, and the document is filled only
    // if the text agrees with them.
    ASSERT_TRUE(PresetDocument::Read(text.c_str(), "Velmorande", "Ostrel", &doc));
    EXPECT_EQ(doc.data, "line\ntwo & &#x41;");
    EXPECT_EQ(doc.presetName, "Kick & <Snare> '1'");
    ASSERT_EQ(doc.params.size(), 3u);
    EXPECT_EQ(doc.params[1].name, "Tab\tName");
    EXPECT_EQ(doc.params[1].value, -12.5);
    EXPECT_EQ(doc.Print(), text);
}

TEST(PresetDocument, PrintedTextIsWellFormedForXmllint)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint not installed (scripts/deps installs libxml2-utils)";
    ostrel::test::TempDir dir("xmllint");
    const std::string path = dir.File("doc.xml");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // xmllint opens it.
    std::ofstream(path, std::ios::binary) << GoldenDocument().Print();
    EXPECT_EQ(std::system(("xmllint --noout " + ostrel::test::ShellQuoted(path) + " 2>/dev/null").c_str()),
              0);
}

TEST(PresetDocument, ZeroIsWrittenWithoutASign)
{
    PresetDocument doc = GoldenDocument();
    // With six decimals -4e-7 rounds to zero and must lose its sign, just like -0.0. By contrast
    // -6e-7 rounds to -0.000001 and has to keep it, so the sign can be judged only after rounding.
    doc.params = {{"Negative zero", -0.0}, {"Below zero", -4e-7}, {"Above zero", 4e-7}, {"Small", -6e-7}};
    const std::string text = doc.Print();
    EXPECT_EQ(text.find("-0.000000"), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"Negative zero\" val=\"0.000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"Below zero\" val=\"0.000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"Small\" val=\"-0.000001\""), std::string::npos) << text;
}

TEST(PresetDocument, IdentityIsComparedExactly)
{
    const std::string text = ReadFixture("PresetDocumentGolden.xml");
    PresetDocument doc;
    // Each call gets one name wrong by case alone, first the vendor and then the product, so both
    // have to be compared exactly.
    EXPECT_FALSE(PresetDocument::Read(text.c_str(), "velmorande", "Ostrel", &doc));
    EXPECT_FALSE(PresetDocument::Read(text.c_str(), "Velmorande", "OSTREL", &doc));
    EXPECT_TRUE(doc.params.empty()) << "a refused read leaves the output alone";
}

TEST(PresetDocument, CommaDecimalLocaleWritesAndReadsTheSameBytes)
{
    PresetDocument doc = GoldenDocument();
    doc.params.push_back({"Fraction", 0.5});
    doc.params.push_back({"Small", -0.0000125});
    // This print is the reference and must come before the locale object is created.
    const std::string inC = doc.Print();
    CommaLocale locale;
    OSTREL_NEED_COMMA_LOCALE(locale);
    EXPECT_EQ(doc.Print(), inC);
    EXPECT_NE(inC.find("val=\"0.500000\""), std::string::npos);
    PresetDocument read;
    ASSERT_TRUE(PresetDocument::Read(inC.c_str(), "Velmorande", "Ostrel", &read));
    // Three parameters come from the golden document and two were added above, so the added ones
    // are at indices 3 and 4.
    ASSERT_EQ(read.params.size(), 5u);
    EXPECT_EQ(read.params[3].value, 0.5);
    // The stored -0.0000125 needs seven decimals. Six are written, so the rounded number is what
    // comes back.
    EXPECT_EQ(read.params[4].value, -0.000013);
}
