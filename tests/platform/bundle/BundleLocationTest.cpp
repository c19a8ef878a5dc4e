// The bundle's folders and the file URLs of its resources.
#include <gtest/gtest.h>

#include "platform/bundle/BundleLocation.h"

namespace {

TEST(BundleLocation, FileUrlsEncodeEveryByteOutsideTheUnreservedSet)
{
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/a/B-9._~/manual.html", "file:///a/B-9._~/manual.html"},
        {"/my plug-ins/#1?", "file:///my%20plug-ins/%231%3F"},
        {"/50%/a&b;c", "file:///50%25/a%26b%3Bc"},
        {"/\xC3\xBC", "file:///%C3%BC"}, // UTF-8 bytes one by one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BundleLocation::FileUrl(c.path), c.url) << c.path;
    }
}

TEST(BundleLocation, ATestProgramHasNoBundleAndSoNoResourceUrl)
{
    EXPECT_EQ(BundleLocation::ResourceFolder(), "");
    EXPECT_EQ(BundleLocation::ResourceUrl("manual.html"), "");
}

} // namespace
