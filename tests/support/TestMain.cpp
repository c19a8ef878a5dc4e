// Test entry point: every test run gets a fresh, private user data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

int main(int argc, char** argv)
{
    // Never touch the real home: the Application Support folder is $XDG_DATA_HOME.
    static ostrel::test::TempDir dataHome("xdg-data");
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
