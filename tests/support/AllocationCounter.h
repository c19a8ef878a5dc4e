// Counts heap allocations made on the current thread while an instance is alive.
#pragma once

#include <cstddef>

namespace ostrel::test {

// The test executables replace the global operator new; while a counter lives on a
// thread, every allocation on that thread is counted. Used to prove that render-path
// calls allocate nothing.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t Count() const;
};

} // namespace ostrel::test
