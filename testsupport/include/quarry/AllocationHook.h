// The heap allocations of a program, counted, and made to fail on purpose for tests of what a call
// does when memory runs out. The program that links quarry_allocation_hook has its global operator
// new and delete replaced (the libraries it loads use them too); they allocate from malloc as usual
// until a FailingAllocations is made.
#pragma once

#include <cstddef>

namespace quarry::testsupport {

// The allocations through operator new of the whole program so far, on every thread.
long AllocationCount();

// While one lives, the thread that made it gets the first `allowed` allocations through operator
// new, and every one after them fails: the throwing forms throw std::bad_alloc, the nothrow forms
// return null. Other threads allocate as usual. Not nested.
class FailingAllocations {
public:
    explicit FailingAllocations(long allowed = 0);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // The allocations refused so far.
    long Refused() const;
};

// While one lives, operator new refuses every block of `bytes` or more, on every thread; smaller
// blocks are served as usual, so that a test runs on while the call under test meets memory
// running out where it builds something large.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    std::size_t m_previous;
};

// Runs `call` once with every allocation failing, again with the first one let through, then the
// first two, and so on, until a run is refused nothing: each way the call can meet memory running
// out is met once. After each run, with allocations working again, `check(result, refused)` gets
// what the call returned and whether any allocation was refused in that run. An exception that
// leaves `call` ends the walk and reaches the test.
template <class Call, class Check> void ForEachAllocationFailure(Call call, Check check) {
    for (long allowed = 0;; ++allowed) {
        bool refused = false;
        auto result = [&] {
            const FailingAllocations failing(allowed);
            auto value = call();
            refused = failing.Refused() > 0;
            return value;
        }();
        check(result, refused);
        if (!refused)
            return;
    }
}

} // namespace quarry::testsupport
