// The shared value types: ownership, storage reuse, locale-free text and recursive locking.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/CLocaleText.h"
#include "core/HeapBuf.h"
#include "core/PtrList.h"
#include "core/RecMutex.h"
#include "core/StrBuf.h"
#include "core/TypedBuf.h"
#include "support/AllocationCounter.h"
#include "support/CommaLocale.h"

namespace {

// Checks the value types by effects visible from outside: destruction order, allocation counts,
// resulting text and lock attempts from a second thread. Tracked appends its id to a shared log
// when destroyed, so the log must outlive every Tracked. The number-text checks sit in one helper,
// run once in the current locale and once under a comma locale.
struct Tracked {
    Tracked(std::vector<int>& log, int id) : mLog(log), mId(id) {}
    ~Tracked() { mLog.push_back(mId); }
    std::vector<int>& mLog;
    int mId;
};

} // namespace

TEST(PtrList, OwnsItsElementsAndDeletesLastFirst)
{
    std::vector<int> log;
    {
        PtrList<Tracked> list;
        list.Add(new Tracked(log, 0));
        list.Add(new Tracked(log, 1));
        list.Insert(0, new Tracked(log, 2));
        EXPECT_EQ(list.Get(0)->mId, 2);
        EXPECT_EQ(list.Get(3), nullptr);
        EXPECT_EQ(list.Get(-1), nullptr);
        // The order is now 2, 0, 1, so index 1 destroys id 0 and leaves 2, 1.
        list.Delete(1);
        EXPECT_EQ(log, std::vector<int>({0}));
        EXPECT_EQ(list.Find(list.Get(1)), 1);
    }
    // Deleting from the back logs 1 before 2; front first would give 0, 2, 1.
    EXPECT_EQ(log, std::vector<int>({0, 1, 2}));
}

TEST(TypedBuf, ShrinkAndRegrowReuseTheStorage)
{
    TypedBuf<double> buf;
    buf.Resize(1024);
    buf[1023] = 5.0;
    // Counting starts after the first Resize, so that allocation is left out.
    ostrel::test::AllocationCounter counter;
    buf.Resize(32);
    buf.Resize(1024);
    buf.Zero();
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(buf[1023], 0.0);
}

TEST(HeapBuf, AppendsBytes)
{
    HeapBuf buf;
    EXPECT_EQ(buf.Get(), nullptr);
    EXPECT_EQ(buf.Append("abc", 3), 3);
    // A null source or a negative length leaves the size at 3.
    EXPECT_EQ(buf.Append(nullptr, 5), 3);
    EXPECT_EQ(buf.Append("d", -1), 3);
    buf.Resize(5);
    EXPECT_EQ(buf.Get()[2], 'c');
    EXPECT_EQ(buf.Get()[4], 0);
}

namespace {

// Number text written and read by the buffer and the scanner, whatever the process's locale.
void ExpectCLocaleNumberText()
{
    StrBuf s(nullptr);
    s.SetFormatted("%s %d %.2f", "empty", 0, 1.5);
    EXPECT_STREQ(s.Get(), "empty 0 1.50");
    double v = 0.0;
    EXPECT_TRUE(ScanDoubleCLocale("-12.500000", &v));
    EXPECT_EQ(v, -12.5);
    // A failed scan must leave v untouched, so it still holds -12.5.
    EXPECT_FALSE(ScanDoubleCLocale("abc", &v));
    EXPECT_EQ(v, -12.5);
}

} // namespace

TEST(StrBuf, CopiesCutsAndFormatsInTheCLocale)
{
    StrBuf s(nullptr);
    EXPECT_STREQ(s.Get(), "");
    s.Set("abcdef", 3);
    EXPECT_STREQ(s.Get(), "abc");
    s.Append("/");
    EXPECT_TRUE(s.Equals("abc/"));
    ExpectCLocaleNumberText();
}

TEST(StrBuf, NumberTextIgnoresACommaDecimalLocale)
{
    CommaLocale comma;
    OSTREL_NEED_COMMA_LOCALE(comma);
    ExpectCLocaleNumberText();
}

TEST(RecMutex, NestsOnOneThreadAndExcludesOthers)
{
    RecMutex mutex;
    std::atomic<bool> otherGotIt{false};
    {
        RecMutex::Guard outer(mutex);
        RecMutex::Guard inner(mutex);
        // The attempt needs another thread, since the owner can lock again.
        std::thread other([&] { otherGotIt = mutex.TryLock(); });
        other.join();
        EXPECT_FALSE(otherGotIt.load());
    }
    std::thread other([&] {
        otherGotIt = mutex.TryLock();
        // The thread that took the lock must also release it.
        if (otherGotIt)
            mutex.Unlock();
    });
    other.join();
    EXPECT_TRUE(otherGotIt.load());
}
