// Writes a GUI object's back buffer as PNG when the running test has failed, so it can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/framework/IGraphics.h"
#include "platform/raster/RasterPng.h"

// The file goes to $OSTREL_GUI_DUMP_DIR, else to gui-failures/ in the build folder, named after the
// test. Answers the path written, or "" when nothing was written.
inline std::string DumpBackBufferOnFailure(const IGraphics& gui)
{
    if (!::testing::Test::HasFailure() || !gui.GetBackBuffer())
        return {};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* dir = std::getenv("OSTREL_GUI_DUMP_DIR");
    const std::filesystem::path folder = dir && dir[0] ? dir : OSTREL_BINARY_DIR "/gui-failures";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path =
        (folder / (std::string(info->test_suite_name()) + "." + info->name() + ".png")).string();
    if (!RasterWritePNG(gui.GetBackBuffer(), path.c_str()))
        return {};
    std::printf("back buffer written to %s\n", path.c_str());
    return path;
}
