// ostrel-host end to end, over the tests' bundle: descriptions, controls, latency-aligned rendering,
// state files, and the messages and exit codes for bad input.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::HostRun;
using ostrel::test::ReadWav;
using ostrel::test::ReadWholeFile;
using ostrel::test::WriteWav;

HostRun Host(const std::string& arguments)
{
    return ostrel::test::RunHost(OSTREL_TEST_BUNDLE, arguments);
}

std::vector<float> Noise(std::size_t count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.8f, 0.8f);
    std::vector<float> samples(count);
    for (auto& s : samples) {
        s = uniform(random);
    }
    return samples;
}
} // namespace

TEST(OstrelHost, InfoDescribesGroupTypesAndLatency)
{
    const HostRun run = Host("info");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (const char* text : {"maker:    Velmorande (VMRD)", "product:  Ostrel", "VMQ7, category 1 (EQ)",
                             "type EFN1: Ostrel, 1 in + side-chain, 1 out",
                             "type EFN2: Ostrel, 2 in + side-chain, 2 out", "latency:"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
}

TEST(OstrelHost, ControlsAsJsonInIndexOrder)
{
    const HostRun run = Host("controls --json");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.rfind(
                  "[\n  {\"index\": 1, \"code\": \"0x62797061\", \"name\": \"Master Bypass\\nMastrByp", 0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find(
                  "{\"index\": 2, \"code\": \"0x206C6420\", \"name\": \"Mode\", \"kind\": \"list\", "
                  "\"min\": 0, \"max\": 2, \"step\": 1, \"default\": 0, \"entries\": [\"a\", \"b\", \"c\"]}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("\"name\": \"Gain\", \"kind\": \"linear\", \"min\": -24, \"max\": 24, \"step\": 0.1"),
        std::string::npos);
    EXPECT_NE(run.out.find("\"name\": \"Stages\", \"kind\": \"discrete\""), std::string::npos);
}

TEST(OstrelHost, RenderedOutputIsAlignedByTheLatencyToTheSample)
{
    ostrel::test::TempDir dir("host");
    const auto input = Noise(2 * 5000);
    WriteWav(dir.File("in.wav"), 44100, 2, input);
    const HostRun render = Host("render " + dir.File("in.wav") + " " + dir.File("out.wav") + " --block 100");
    ASSERT_EQ(render.exitCode, 0) << render.out;
    EXPECT_NE(render.out.find("latency:     37 samples"), std::string::npos) << render.out;
    int channels = 0;
    const auto output = ReadWav(dir.File("out.wav"), &channels);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(output, input);
}

TEST(OstrelHost, BypassAndBuiltInSignalAreAlignedToo)
{
    ostrel::test::TempDir dir("host");
    const HostRun run =
        Host("render " + dir.File("out.wav") + " --type mono --bypass --rate 8000 --block 64");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int channels = 0;
    const auto output = ReadWav(dir.File("out.wav"), &channels);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(output.size(), 4u * 8000u);
    EXPECT_NE(output[0], 0.0f); // the sweep starts at once: nothing of the latency is left
}

TEST(OstrelHost, SettingsByNameWithClampingAndErrors)
{
    ostrel::test::TempDir dir("host");
    WriteWav(dir.File("in.wav"), 48000, 1, std::vector<float>(480, 0.25f));
    const std::string files = dir.File("in.wav") + " " + dir.File("out.wav");
    const HostRun louder = Host("render " + files + " --set Gain=99");
    ASSERT_EQ(louder.exitCode, 0) << louder.out;
    EXPECT_NE(louder.out.find("warning: Gain = 99 is outside -24..24, using 24"), std::string::npos)
        << louder.out;
    int channels = 0;
    const auto output = ReadWav(dir.File("out.wav"), &channels);
    ASSERT_FALSE(output.empty());
    EXPECT_NEAR(output[100], 0.25f * std::pow(10.0f, 24.0f / 20.0f), 1e-4);

    const struct {
        std::string arguments;
        std::string message;
    } bad[] = {
        {"render " + files + " --set Volume=3", "unknown parameter \"Volume\""},
        {"render " + files + " --set Mode=z", "\"z\" is not a value of Mode"},
        {"render " + dir.File("missing.wav") + " " + dir.File("out.wav"), "cannot read"},
        {"render " + files + " --type stereo", "channels"},
        {"render " + files + " --rate 44100", "differs from the input's"},
        {"render " + files + " --block 0", "--block needs a positive whole number"},
        {"render " + files + " --sidechain " + dir.File("no-key.wav"),
         "cannot read " + dir.File("no-key.wav")},
        {"render " + files + " --state-in " + dir.File("no.vstate"), "cannot read " + dir.File("no.vstate")},
        {"render " + files + " --state-out", "option --state-out needs a value"},
        {"render " + files + " --presets x", "unknown option --presets"},
        {"frobnicate", "unknown command"},
    };
    for (const auto& b : bad) {
        const HostRun run = Host(b.arguments);
        EXPECT_EQ(run.exitCode, 2) << b.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(b.message), std::string::npos) << b.arguments << "\n" << run.out;
    }
}

TEST(OstrelHost, BundleExportsOnlyItsEntryPointsAndKnowsItsFolder)
{
    void* library = dlopen(OSTREL_TEST_BUNDLE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto bundleRef = reinterpret_cast<const char* (*)()>(dlsym(library, "CProcessGroupGetBundleRef"));
    ASSERT_NE(bundleRef, nullptr);
    const std::string folder = bundleRef();
    EXPECT_EQ(folder.substr(folder.size() - std::string("/TestOstrel.bundle").size()), "/TestOstrel.bundle");
    EXPECT_NE(dlsym(library, "_PI_GetRoutineDescriptor"), nullptr);
    EXPECT_EQ(dlsym(library, "CreatePluginInstance"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN10PluginRTAS17AttachHostProcessEP16ProcessInterface"), nullptr);
    dlclose(library);
}

TEST(OstrelHost, StateFilesRoundTrip)
{
    ostrel::test::TempDir dir("host");
    ASSERT_EQ(Host("state save " + dir.File("s.vstate") + " --set Mode=c --set Stages=4").exitCode, 0);
    const HostRun load = Host("state load " + dir.File("s.vstate") + " --save " + dir.File("again.vstate"));
    ASSERT_EQ(load.exitCode, 0) << load.out;
    EXPECT_EQ(load.out, "Mode = c\nStages = 4\n");
    EXPECT_EQ(ReadWholeFile(dir.File("s.vstate")), ReadWholeFile(dir.File("again.vstate")));

    const std::string good = ReadWholeFile(dir.File("s.vstate"));
    const std::pair<const char*, std::string> damaged[] = {
        {"truncated.vstate", good.substr(0, good.size() - 20)},
        {"short.vstate", good.substr(0, 30)},
        {"foreign.vstate", std::string(good.size(), 'x')},
    };
    for (const auto& [name, bytes] : damaged) {
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        const HostRun run = Host(std::string("state load ") + dir.File(name));
        EXPECT_EQ(run.exitCode, 2) << name << "\n" << run.out;
    }
}

TEST(OstrelHost, AFailedStateWriteKeepsTheEarlierFile)
{
    ostrel::test::TempDir dir("host");
    const std::string path = dir.File("s.vstate");
    ASSERT_EQ(Host("state save " + path + " --set Mode=b").exitCode, 0);
    const std::string before = ReadWholeFile(path);
    ASSERT_GT(before.size(), 64u);
    HostRun run;
    {
        FileSizeLimit limit(64); // the program inherits it: its write stops part-way
        ASSERT_TRUE(limit.Active());
        run = Host("state save " + path + " --set Mode=c");
    }
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("cannot write " + path), std::string::npos) << run.out;
    EXPECT_EQ(ReadWholeFile(path), before);
}
