// The bundle's entry points and the dispatcher, driven as a host drives them, over a small test group.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/bundle/HostDispatcher.h"
#include "platform/bundle/PluginEntryPoints.h"
#include "platform/rtas/CEffectGroup.h"
#include "platform/rtas/LibraryError.h"
#include "tests/platform/rtas/RecordingProcess.h"

namespace {
// Loads a plug-in group, sends requests as sized records through Dispatcher and unloads again,
// checking the status and the fields that come back. The group comes from CreatePlugInGroup,
// defined here, which follows the shared gMaking to return a TestGroup, return null or throw.
// TestGroup registers one type that works and one whose creator throws, so a request can reach
// both outcomes. The fixture resets gMaking before each test and unloads after it. A group has to
// be loaded before a process can be made, and a process handle is valid only until it is deleted
// or the group is unloaded.
enum class GroupMaking { Normal, None, LibraryFailure, OtherFailure };
GroupMaking gMaking = GroupMaking::Normal;
// Not reset by the fixture; a test that reads it has to set it to zero first.
int gEndingCalls = 0;

class TestGroup : public CEffectGroup {
public:
    TestGroup()
    {
        // The loading test reads these names, the code and the version back, so a change here
        // needs the same change there.
        DefineManufacturerNamesAndID("Maker", MakeFourCC("MAKR"));
        DefinePlugInNamesAndVersion("Product", 3);
    }
    // The order of registration decides the type index used in requests: TYP1 is 0 and TYP2 is 1.
    void RegisterEffectTypes() override
    {
        auto mono = std::make_unique<CEffectTypeRTAS>(MakeFourCC("TYP1"), MakeFourCC("PLUG"), 1);
        mono->SetName("Product");
        mono->SetStemFormats(StemFormatForChannels(1), StemFormatForChannels(1), 0);
        // Reported as a separate flag: the type still shows 1 input, with sideChain set to 1.
        mono->AddFeature(kFeatureSideChainInput);
        mono->SetCreator([]() -> CEffectProcess* { return new RecordingProcess; });
        AddEffectType(std::move(mono));
        auto broken = std::make_unique<CEffectTypeRTAS>(MakeFourCC("TYP2"), MakeFourCC("PLUG"), 1);
        broken->SetStemFormats(StemFormatForChannels(2), StemFormatForChannels(2), 0);
        // The return type has to be written out, because a lambda that only throws would be
        // deduced to return void.
        broken->SetCreator([]() -> CEffectProcess* { throw std::runtime_error("construction failed"); });
        AddEffectType(std::move(broken));
    }
};

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override { gMaking = GroupMaking::Normal; }
    // Also runs when a test stops early, never loaded a group or has already unloaded it, so
    // closing has to cope with all three.
    void TearDown() override { CloseMachOPlugIn(); }

    // Uses EXPECT because the ASSERT macros can't be used in a function that returns a value.
    // After a failure it still returns the handle field, which starts as null, so a caller that
    // depends on the process should check it.
    void* NewProcess(int type = 0)
    {
        OstrelNewProcess request{};
        request.typeIndex = type;
        request.sampleRate = 48000;
        request.maxBlock = 64;
        request.engineVersion = 0x0801;
        EXPECT_EQ(Dispatcher(kOstrelNewProcess, OstrelSized(&request)), kStatusOK);
        return request.process;
    }
};
} // namespace

// Stands outside the unnamed namespace because the bundle's code has to link to it. The loading
// test ties each branch to a status: null gives kStatusNoGroup, a LibraryError passes on its own
// code, and another exception becomes kStatusFailed.
CEffectGroup* CreatePlugInGroup()
{
    switch (gMaking) {
    case GroupMaking::None:
        return nullptr;
    case GroupMaking::LibraryFailure:
        throw LibraryError(-7123, "library says no");
    case GroupMaking::OtherFailure:
        throw std::bad_alloc();
    default:
        return new TestGroup;
    }
}

void EndBundleWorkAtOnce()
{
    ++gEndingCalls;
}

TEST_F(EntryPoints, LoadingAnswersTheDocumentedStatuses)
{
    // The normal case has to come last, since the checks after the loop need a loaded group. It
    // also shows that three failed loads don't stop a later one from succeeding.
    const std::pair<GroupMaking, int> cases[] = {{GroupMaking::None, kStatusNoGroup},
                                                 {GroupMaking::LibraryFailure, -7123},
                                                 {GroupMaking::OtherFailure, kStatusFailed},
                                                 {GroupMaking::Normal, kStatusOK}};
    for (auto [making, status] : cases) {
        gMaking = making;
        EXPECT_EQ(NewMachOPlugIn(), status);
    }
    OstrelGroupInfo group{};
    EXPECT_EQ(Dispatcher(kOstrelGroupInfo, OstrelSized(&group)), kStatusOK);
    EXPECT_STREQ(group.makerName, "Maker");
    EXPECT_EQ(group.makerCode, MakeFourCC("MAKR"));
    EXPECT_EQ(group.productVersion, 3);
    EXPECT_EQ(group.typeCount, 2);
}

TEST_F(EntryPoints, CallsWithoutAGroupOrRecordFailCleanly)
{
    OstrelGroupInfo group{};
    EXPECT_EQ(Dispatcher(kOstrelGroupInfo, OstrelSized(&group)), kStatusNoGroup);
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    EXPECT_EQ(Dispatcher(kOstrelGroupInfo, nullptr), kStatusBadArgument);
    // The record is valid and a group is loaded, so the unknown selector is the only thing that
    // can be refused.
    EXPECT_EQ(Dispatcher(999, OstrelSized(&group)), kStatusBadArgument);
    EXPECT_EQ(CDSPDoHostCommand(nullptr), kStatusFailed);
}

TEST_F(EntryPoints, TypesReportChannelsAndSideChain)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    OstrelTypeInfo type{};
    type.index = 0;
    ASSERT_EQ(Dispatcher(kOstrelTypeInfo, OstrelSized(&type)), kStatusOK);
    EXPECT_EQ(type.typeCode, MakeFourCC("TYP1"));
    EXPECT_EQ(type.inputs, 1);
    EXPECT_EQ(type.outputs, 1);
    EXPECT_EQ(type.sideChain, 1);
    // Two types are registered, so 2 is the first index past the end.
    type.index = 2;
    EXPECT_EQ(Dispatcher(kOstrelTypeInfo, OstrelSized(&type)), kStatusBadArgument);
}

// The creator of type 1 throws. The exception must not reach the host: the call returns a status
// and the handle stays null.
TEST_F(EntryPoints, AFailingConstructionIsAStatusNotACrash)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    OstrelNewProcess request{};
    request.typeIndex = 1;
    request.sampleRate = 44100;
    EXPECT_EQ(Dispatcher(kOstrelNewProcess, OstrelSized(&request)), kStatusFailed);
    EXPECT_EQ(request.process, nullptr);
    // Goes back to the type that works, so that the sample rate of 0 is the only reason to refuse.
    request.typeIndex = 0;
    request.sampleRate = 0;
    EXPECT_EQ(Dispatcher(kOstrelNewProcess, OstrelSized(&request)), kStatusBadArgument);
}

TEST_F(EntryPoints, AProcessIsPublishedControlledRenderedAndDeleted)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    void* process = NewProcess();
    ASSERT_NE(process, nullptr);

    OstrelProcessInfo info{};
    info.process = process;
    ASSERT_EQ(Dispatcher(kOstrelProcessInfo, OstrelSized(&info)), kStatusOK);
    EXPECT_EQ(info.controlCount, 3);
    EXPECT_EQ(info.masterBypassIndex, 1);
    EXPECT_EQ(info.latency, RecordingProcess::kLatency);
    EXPECT_EQ(info.maxBlock, 64);

    OstrelControlInfo control{};
    control.process = process;
    // Controls are counted from 1, so 3 is the last of the three.
    control.index = 3;
    ASSERT_EQ(Dispatcher(kOstrelControlInfo, OstrelSized(&control)), kStatusOK);
    EXPECT_EQ(control.kind, kOstrelList);
    EXPECT_EQ(control.entryCount, 3);
    EXPECT_EQ(control.automatable, 0);
    OstrelControlEntry entry{};
    entry.process = process;
    entry.index = 3;
    // Entries are counted from 0, unlike controls: 2 is the last of three.
    entry.entry = 2;
    ASSERT_EQ(Dispatcher(kOstrelControlEntry, OstrelSized(&entry)), kStatusOK);
    EXPECT_STREQ(entry.text, "c");

    OstrelControlValue value{};
    value.process = process;
    value.index = 2;
    value.usePlain = 1;
    value.plain = 6.0;
    ASSERT_EQ(Dispatcher(kOstrelSetControl, OstrelSized(&value)), kStatusOK);
    // Clears the field so that the value checked next must have come from the dispatcher and not
    // from the earlier request.
    value.plain = 0;
    ASSERT_EQ(Dispatcher(kOstrelGetControl, OstrelSized(&value)), kStatusOK);
    // Allows an error of one step when a range 24 wide is divided into 2147483647 parts, about
    // 1.1e-8.
    EXPECT_NEAR(value.plain, 6.0, 24.0 / 2147483647.0);
    value.plain = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Dispatcher(kOstrelSetControl, OstrelSized(&value)), kStatusBadArgument);

    float in[3] = {1, 2, 3}, out[3] = {};
    float* inputs[] = {in};
    float* outputs[] = {out};
    OstrelRender render{};
    render.process = process;
    render.inputs = inputs;
    render.outputs = outputs;
    render.frames = 3;
    ASSERT_EQ(Dispatcher(kOstrelRender, OstrelSized(&render)), kStatusOK);
    // The third frame went in as 3 and comes out as 6, so the output is neither a copy of the
    // input nor the zeros it started with.
    EXPECT_EQ(out[2], 6.0f);

    OstrelProcessRef ref{};
    ref.process = process;
    EXPECT_EQ(Dispatcher(kOstrelDeleteProcess, OstrelSized(&ref)), kStatusOK);
    // The record still holds the old handle. A second delete and a render must both recognise it
    // as gone.
    EXPECT_EQ(Dispatcher(kOstrelDeleteProcess, OstrelSized(&ref)), kStatusBadArgument);
    EXPECT_EQ(Dispatcher(kOstrelRender, OstrelSized(&render)), kStatusBadArgument);
}

TEST_F(EntryPoints, MadeUpHandlesAreRefused)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    // None of these values refers to a live process, so the dispatcher has to check a handle
    // before it reads anything through it.
    for (void* handle : {static_cast<void*>(nullptr), reinterpret_cast<void*>(std::intptr_t(77)),
                         reinterpret_cast<void*>(std::intptr_t(-3))}) {
        OstrelProcessInfo info{};
        info.process = handle;
        EXPECT_EQ(Dispatcher(kOstrelProcessInfo, OstrelSized(&info)), kStatusBadArgument);
    }
}

TEST_F(EntryPoints, ChunkCallsCheckTheHostBuffer)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    void* process = NewProcess();
    // 40 bytes are too few and are refused as a bad argument. With 100 the call gets past the
    // buffer check and the process itself answers, hence the different status.
    std::vector<unsigned char> buffer(40);
    OstrelChunk chunk{};
    chunk.process = process;
    chunk.op = kOstrelChunkGet;
    chunk.buffer = buffer.data();
    chunk.capacity = int(buffer.size());
    EXPECT_EQ(Dispatcher(kOstrelChunk, OstrelSized(&chunk)), kStatusBadArgument);
    // The test process has no chunks: the library's base answer refuses.
    buffer.resize(100);
    // Growing the vector can move its storage, so the pointer in the record has to be taken again.
    chunk.buffer = buffer.data();
    chunk.capacity = 100;
    EXPECT_EQ(Dispatcher(kOstrelChunk, OstrelSized(&chunk)), kStatusBadChunk);
}

TEST_F(EntryPoints, PresetCallsOfAProcessWithoutPresets)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    OstrelPreset preset{};
    preset.process = NewProcess();
    preset.op = kOstrelPresetCount;
    // Starts at -1 so that the 0 expected below shows the field was really written.
    preset.count = -1;
    EXPECT_EQ(Dispatcher(kOstrelPreset, OstrelSized(&preset)), kStatusOK);
    EXPECT_EQ(preset.count, 0);
    // A marker: none of the failing calls below may overwrite the name.
    std::strcpy(preset.name, "kept");
    const struct {
        int op;
        const char* path;
        int status;
    } calls[] = {
        {kOstrelPresetName, nullptr, kStatusBadArgument},
        {kOstrelPresetSelect, nullptr, kStatusBadArgument},
        {kOstrelPresetLoadFile, nullptr, kStatusBadArgument},
        {kOstrelPresetLoadFile, "/dev/null", kStatusFailed},
        {99, nullptr, kStatusBadArgument},
    };
    // The path "/dev/null" can be opened but holds no data, so that call fails in loading, while a
    // null path is already refused as an argument.
    for (const auto& call : calls) {
        preset.op = call.op;
        preset.path = call.path;
        EXPECT_EQ(Dispatcher(kOstrelPreset, OstrelSized(&preset)), call.status) << call.op;
    }
    EXPECT_STREQ(preset.name, "kept");
    preset.process = reinterpret_cast<void*>(std::intptr_t(77));
    preset.op = kOstrelPresetCount;
    EXPECT_EQ(Dispatcher(kOstrelPreset, OstrelSized(&preset)), kStatusBadArgument);
}

// The old handle is answered with kStatusBadArgument, not kStatusNoGroup, although no group is
// loaded any more.
TEST_F(EntryPoints, UnloadDeletesProcessesStillAlive)
{
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    void* process = NewProcess();
    EXPECT_EQ(CloseMachOPlugIn(), kStatusOK);
    OstrelProcessInfo info{};
    info.process = process;
    EXPECT_EQ(Dispatcher(kOstrelProcessInfo, OstrelSized(&info)), kStatusBadArgument);
}

// A host ending on a signal may call before the group is made or after it is gone, without a record.
TEST_F(EntryPoints, AHostEndingAtOnceReachesTheBindingWithOrWithoutAGroup)
{
    // The counter is shared by the whole program, and the count of 2 below holds only from a fresh
    // start.
    gEndingCalls = 0;
    EXPECT_EQ(Dispatcher(kOstrelHostEnding, nullptr), kStatusOK);
    ASSERT_EQ(NewMachOPlugIn(), kStatusOK);
    EXPECT_EQ(Dispatcher(kOstrelHostEnding, nullptr), kStatusOK);
    EXPECT_EQ(gEndingCalls, 2);
}

TEST_F(EntryPoints, DescriptorLeadsToTheDispatcher)
{
    EXPECT_EQ(_PI_GetRoutineDescriptor.protocolVersion, OSTREL_HOST_PROTOCOL_VERSION);
    // The host gets from the descriptor to the dispatcher through this pointer, so it must be the
    // very function the other tests call.
    EXPECT_EQ(_PI_GetRoutineDescriptor.dispatcher, &Dispatcher);
    // Not running from a bundle: no bundle folder.
    EXPECT_STREQ(CProcessGroupGetBundleRef(), "");
}
