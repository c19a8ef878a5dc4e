// The built bundle called as a host built with shorter records calls it: every record at the very end
// of its heap block, so that AddressSanitizer reports a byte touched past the host's size, and guard
// bytes after it in other builds. (Every bundle is made around the same dispatcher objects; the real
// one answers every call.)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/LibraryError.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kGuardBytes = 0; // the sanitizer watches the block's end itself
#else
constexpr std::size_t kGuardBytes = 64;
#endif
constexpr unsigned char kGuard = 0xA5;

using Bytes = std::vector<unsigned char>;

// The record's first `size` bytes (at least its size field) with `size` in its size field, in a heap
// block that ends where they do. In builds without the sanitizer guard bytes follow: a fixed pattern,
// or the rest of the record, so that a bundle that reads past the size finds the values it would
// have been given and answers instead of refusing.
class ShortRecord {
public:
    enum class Guard { kPattern, kRestOfRecord };

    ShortRecord(const Bytes& record, std::uint32_t size, Guard guard = Guard::kPattern)
        : mSize(std::max<std::size_t>(size, sizeof size)), mGuard(kGuardBytes, kGuard),
          mBlock(std::make_unique<unsigned char[]>(mSize + kGuardBytes))
    {
        if (guard == Guard::kRestOfRecord) {
            const std::size_t rest = std::min(record.size() - mSize, kGuardBytes);
            std::copy_n(record.begin() + std::ptrdiff_t(mSize), rest, mGuard.begin());
        }
        std::memcpy(mBlock.get(), record.data(), mSize);
        std::memcpy(mBlock.get(), &size, sizeof size);
        std::copy(mGuard.begin(), mGuard.end(), mBlock.get() + mSize);
    }
    void* Data() { return mBlock.get(); }
    Bytes Contents() const { return Bytes(mBlock.get(), mBlock.get() + mSize); }
    bool GuardKept() const { return std::equal(mGuard.begin(), mGuard.end(), mBlock.get() + mSize); }

private:
    std::size_t mSize;
    Bytes mGuard;
    std::unique_ptr<unsigned char[]> mBlock;
};

Bytes Prefix(const Bytes& bytes, std::size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(count));
}

template <typename Record> Bytes BytesOf(Record record)
{
    OstrelSized(&record);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    return Bytes(bytes, bytes + sizeof record);
}

// One loaded bundle; its group, once opened, is closed with it.
class Bundle {
public:
    explicit Bundle(const char* path)
    {
        mLibrary = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!mLibrary) {
            return;
        }
        mOpen = reinterpret_cast<int32_t (*)()>(dlsym(mLibrary, "NewMachOPlugIn"));
        mClose = reinterpret_cast<int32_t (*)()>(dlsym(mLibrary, "CloseMachOPlugIn"));
        mDispatcher = reinterpret_cast<OstrelDispatcherProc>(dlsym(mLibrary, "Dispatcher"));
    }
    ~Bundle()
    {
        if (mOpened) {
            mClose();
        }
        if (mLibrary) {
            dlclose(mLibrary);
        }
    }
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    bool Open() { return mOpen && mClose && mDispatcher && (mOpened = mOpen() == kStatusOK); }
    int Call(int selector, void* record) const { return mDispatcher(selector, record); }
    template <typename Record> int CallSized(int selector, Record* record) const
    {
        return Call(selector, OstrelSized(record));
    }

private:
    void* mLibrary = nullptr;
    int32_t (*mOpen)() = nullptr;
    int32_t (*mClose)() = nullptr;
    OstrelDispatcherProc mDispatcher = nullptr;
    bool mOpened = false;
};

// What the rows are made from: an instance, one of its list controls and its state chunk.
struct Instance {
    void* process = nullptr;
    int listControl = 0;
    Bytes chunk;
};

// A call with its full record; a shorter layout of it (the record up to `cut`, 0 for none tried) and
// the status that answers it; `reads`, the end of the last field the call reads.
struct Row {
    const char* name;
    int selector;
    std::function<Bytes(Instance&)> record;
    std::size_t cut;
    int cutStatus;
    std::size_t reads;
};

#define OSTREL_END_OF(Record, field) (offsetof(Record, field) + sizeof(Record::field))

Bytes ProcessInfoOf(Instance& instance)
{
    OstrelProcessInfo info{};
    info.process = instance.process;
    return BytesOf(info);
}

const std::vector<Row>& Rows()
{
    constexpr FourCC kStateChunkId = MakeFourCC("VMQ7");
    static const std::vector<Row> rows = {
        {"group info", kOstrelGroupInfo, [](Instance&) { return BytesOf(OstrelGroupInfo{}); },
         offsetof(OstrelGroupInfo, typeCount), kStatusOK, OSTREL_END_OF(OstrelGroupInfo, size)},
        {"type info", kOstrelTypeInfo, [](Instance&) { return BytesOf(OstrelTypeInfo{}); },
         offsetof(OstrelTypeInfo, sideChain), kStatusOK, OSTREL_END_OF(OstrelTypeInfo, index)},
        // Without room for the handle a new process would be lost: refused.
        {"new process", kOstrelNewProcess,
         [](Instance&) {
             OstrelNewProcess request{};
             request.sampleRate = 48000;
             request.maxBlock = 64;
             return BytesOf(request);
         },
         offsetof(OstrelNewProcess, process), kStatusBadArgument, OSTREL_END_OF(OstrelNewProcess, process)},
        {"process info", kOstrelProcessInfo, ProcessInfoOf, offsetof(OstrelProcessInfo, latency), kStatusOK,
         OSTREL_END_OF(OstrelProcessInfo, process)},
        // The layout before the saved default's file was appended.
        {"process info before the saved default", kOstrelProcessInfo, ProcessInfoOf,
         offsetof(OstrelProcessInfo, savedDefault), kStatusOK, OSTREL_END_OF(OstrelProcessInfo, process)},
        // The layout before the parameter's own default was appended.
        {"control info", kOstrelControlInfo,
         [](Instance& instance) {
             OstrelControlInfo info{};
             info.process = instance.process;
             info.index = instance.listControl;
             return BytesOf(info);
         },
         offsetof(OstrelControlInfo, parameterDefault), kStatusOK, OSTREL_END_OF(OstrelControlInfo, index)},
        {"control entry", kOstrelControlEntry,
         [](Instance& instance) {
             OstrelControlEntry entry{};
             entry.process = instance.process;
             entry.index = instance.listControl;
             entry.entry = 1;
             return BytesOf(entry);
         },
         offsetof(OstrelControlEntry, text), kStatusOK, OSTREL_END_OF(OstrelControlEntry, entry)},
        {"get control", kOstrelGetControl,
         [](Instance& instance) {
             OstrelControlValue value{};
             value.process = instance.process;
             value.index = instance.listControl;
             return BytesOf(value);
         },
         offsetof(OstrelControlValue, plain), kStatusOK, OSTREL_END_OF(OstrelControlValue, index)},
        {"chunk size", kOstrelChunk,
         [kStateChunkId](Instance& instance) {
             OstrelChunk chunk{};
             chunk.process = instance.process;
             chunk.op = kOstrelChunkSize;
             chunk.chunkId = kStateChunkId;
             return BytesOf(chunk);
         },
         offsetof(OstrelChunk, chunkSize), kStatusOK, OSTREL_END_OF(OstrelChunk, chunkId)},
        {"chunk get", kOstrelChunk,
         [kStateChunkId](Instance& instance) {
             OstrelChunk chunk{};
             chunk.process = instance.process;
             chunk.op = kOstrelChunkGet;
             chunk.chunkId = kStateChunkId;
             chunk.buffer = instance.chunk.data();
             chunk.capacity = int32_t(instance.chunk.size());
             return BytesOf(chunk);
         },
         offsetof(OstrelChunk, equal), kStatusOK, OSTREL_END_OF(OstrelChunk, capacity)},
        {"chunk compare", kOstrelChunk,
         [kStateChunkId](Instance& instance) {
             OstrelChunk chunk{};
             chunk.process = instance.process;
             chunk.op = kOstrelChunkCompare;
             chunk.chunkId = kStateChunkId;
             chunk.buffer = instance.chunk.data();
             chunk.capacity = int32_t(instance.chunk.size());
             return BytesOf(chunk);
         },
         offsetof(OstrelChunk, equal), kStatusOK, OSTREL_END_OF(OstrelChunk, capacity)},
        {"preset count", kOstrelPreset,
         [](Instance& instance) {
             OstrelPreset preset{};
             preset.process = instance.process;
             preset.op = kOstrelPresetCount;
             return BytesOf(preset);
         },
         offsetof(OstrelPreset, count), kStatusOK, OSTREL_END_OF(OstrelPreset, op)},
        {"preset name", kOstrelPreset,
         [](Instance& instance) {
             OstrelPreset preset{};
             preset.process = instance.process;
             preset.op = kOstrelPresetName;
             return BytesOf(preset);
         },
         offsetof(OstrelPreset, name), kStatusOK, OSTREL_END_OF(OstrelPreset, index)},
        {"editor rect", kOstrelEditorRect,
         [](Instance& instance) {
             OstrelEditorRect rect{};
             rect.process = instance.process;
             return BytesOf(rect);
         },
         offsetof(OstrelEditorRect, right), kStatusOK, OSTREL_END_OF(OstrelEditorRect, process)},
        // Calls that only read: a record that ends inside what they read is refused.
        {"set control", kOstrelSetControl,
         [](Instance& instance) {
             OstrelControlValue value{};
             value.process = instance.process;
             value.index = instance.listControl;
             value.usePlain = 1;
             value.plain = 1;
             return BytesOf(value);
         },
         0, kStatusOK, OSTREL_END_OF(OstrelControlValue, plain)},
        {"side chain", kOstrelSideChain,
         [](Instance& instance) {
             OstrelSideChain request{};
             request.process = instance.process;
             return BytesOf(request);
         },
         0, kStatusOK, OSTREL_END_OF(OstrelSideChain, connected)},
        {"render", kOstrelRender,
         [](Instance& instance) {
             OstrelRender request{};
             request.process = instance.process;
             return BytesOf(request);
         },
         0, kStatusOK, OSTREL_END_OF(OstrelRender, frames)},
        {"editor draw", kOstrelEditorDraw,
         [](Instance& instance) {
             OstrelEditorRect rect{};
             rect.process = instance.process;
             return BytesOf(rect);
         },
         0, kStatusOK, OSTREL_END_OF(OstrelEditorRect, right)},
        {"editor dump", kOstrelEditorDump,
         [](Instance& instance) {
             OstrelEditorDump dump{};
             dump.process = instance.process;
             dump.path = "/dev/null";
             return BytesOf(dump);
         },
         0, kStatusOK, OSTREL_END_OF(OstrelEditorDump, path)},
        {"delete process", kOstrelDeleteProcess,
         [](Instance& instance) {
             OstrelProcessRef ref{};
             ref.process = instance.process;
             return BytesOf(ref);
         },
         0, kStatusOK, OSTREL_END_OF(OstrelProcessRef, process)},
    };
    return rows;
}

class BundleRecordSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mBundle.Open()) << OSTREL_REAL_BUNDLE;
        OstrelNewProcess request{};
        request.sampleRate = 48000;
        request.maxBlock = 64;
        ASSERT_EQ(mBundle.CallSized(kOstrelNewProcess, &request), kStatusOK);
        mInstance.process = request.process;
        OstrelProcessInfo info{};
        info.process = mInstance.process;
        ASSERT_EQ(mBundle.CallSized(kOstrelProcessInfo, &info), kStatusOK);
        for (int index = 1; index <= info.controlCount && !mInstance.listControl; ++index) {
            OstrelControlInfo control{};
            control.process = mInstance.process;
            control.index = index;
            ASSERT_EQ(mBundle.CallSized(kOstrelControlInfo, &control), kStatusOK);
            mInstance.listControl = control.entryCount > 1 ? index : 0;
        }
        ASSERT_NE(mInstance.listControl, 0);
        OstrelChunk chunk{};
        chunk.process = mInstance.process;
        chunk.chunkId = MakeFourCC("VMQ7");
        ASSERT_EQ(mBundle.CallSized(kOstrelChunk, &chunk), kStatusOK);
        mInstance.chunk.resize(std::size_t(chunk.chunkSize));
        chunk.op = kOstrelChunkGet;
        chunk.buffer = mInstance.chunk.data();
        chunk.capacity = chunk.chunkSize;
        ASSERT_EQ(mBundle.CallSized(kOstrelChunk, &chunk), kStatusOK);
    }

    // The call over the record cut to size: its status, with the record after it in *after.
    int CallShort(const Row& row, std::uint32_t size, const Bytes& full, Bytes* after,
                  ShortRecord::Guard guard = ShortRecord::Guard::kPattern)
    {
        ShortRecord record(full, size, guard);
        const int status = mBundle.Call(row.selector, record.Data());
        EXPECT_TRUE(record.GuardKept()) << row.name << ": written past " << size << " bytes";
        *after = record.Contents();
        return status;
    }

    Bundle mBundle{OSTREL_REAL_BUNDLE};
    Instance mInstance;
};

// A record of an earlier, shorter layout is answered with the fields it holds, just as the full
// record's answer begins, and nothing past it is touched.
TEST_F(BundleRecordSize, AShorterLayoutGetsTheFieldsItHolds)
{
    for (const Row& row : Rows()) {
        if (!row.cut) {
            continue;
        }
        const Bytes asked = row.record(mInstance);
        ShortRecord full(asked, std::uint32_t(asked.size()));
        ASSERT_EQ(mBundle.Call(row.selector, full.Data()), kStatusOK) << row.name;
        EXPECT_TRUE(full.GuardKept()) << row.name;
        Bytes expected = Prefix(row.cutStatus == kStatusOK ? full.Contents() : asked, row.cut);
        std::memcpy(expected.data(), &row.cut, sizeof(std::uint32_t));

        Bytes after;
        EXPECT_EQ(CallShort(row, std::uint32_t(row.cut), asked, &after), row.cutStatus) << row.name;
        EXPECT_EQ(after, expected) << row.name;
    }
}

// A record without its size, or one that ends inside a field the call reads, is refused unchanged.
TEST_F(BundleRecordSize, ARecordShortOfWhatTheCallReadsIsRefused)
{
    for (const Row& row : Rows()) {
        const Bytes asked = row.record(mInstance);
        for (const std::uint32_t size : {std::uint32_t(0), std::uint32_t(row.reads - 1)}) {
            Bytes after;
            EXPECT_EQ(CallShort(row, size, asked, &after, ShortRecord::Guard::kRestOfRecord),
                      kStatusBadArgument)
                << row.name << " of " << size;
            Bytes unchanged = Prefix(asked, std::max<std::size_t>(size, sizeof size));
            std::memcpy(unchanged.data(), &size, sizeof size);
            EXPECT_EQ(after, unchanged) << row.name << " of " << size;
        }
    }
    // The process the calls named is still there.
    OstrelProcessInfo info{};
    info.process = mInstance.process;
    EXPECT_EQ(mBundle.CallSized(kOstrelProcessInfo, &info), kStatusOK);
}

// The port the view keeps must hold every service this build's view reads: one of the layout before
// the colour chooser was appended, or without its size, is refused.
TEST_F(BundleRecordSize, AShortEditorPortIsRefused)
{
    OstrelEditorPort port{};
    const Bytes full = BytesOf(port);
    for (const std::uint32_t size :
         {std::uint32_t(0),
          std::uint32_t(offsetof(OstrelEditorPort, loop) + offsetof(OstrelHostLoop, chooseColor))}) {
        ShortRecord shortPort(full, size, ShortRecord::Guard::kRestOfRecord);
        OstrelEditorAttach attach{};
        attach.process = mInstance.process;
        attach.port = static_cast<const OstrelEditorPort*>(shortPort.Data());
        EXPECT_EQ(mBundle.CallSized(kOstrelEditorPort, &attach), kStatusBadArgument) << size;
        EXPECT_TRUE(shortPort.GuardKept()) << size;
    }
}
} // namespace
