// The heap allocations of a program, counted, and made to fail on purpose for tests of what a call
// does when memory runs out. The program that links quarry_allocation_hook has its global operator
// new and delete replaced, and the C library's malloc, calloc and realloc as well; the libraries it
// loads use them too, the C library and the dynamic loader included (a thread's first use of
// thread-local data, the destructors it registers). They allocate as usual until a
// FailingAllocations is made.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>

namespace quarry::testsupport {

// The allocations through operator new of the whole program so far, on every thread (the C
// functions are not counted here: this is what our C++ code asks for).
long AllocationCount();

// Which allocations after the allowed ones fail: all of them, or only the first, as when one
// large block does not fit and the smaller ones after it still do (a call then goes on with
// memory to spare, so that a failure it swallows shows as a wrong result rather than as a later
// failure).
enum class Refusal { EveryOneAfter, OnlyTheNext };

// Both refusals, for a test that walks a call each way in turn.
inline constexpr Refusal kBothRefusals[] = {Refusal::EveryOneAfter, Refusal::OnlyTheNext};

// What a refusal does, as a test's trace names its walk.
inline const char* RefusalName(Refusal refusal) {
    return refusal == Refusal::EveryOneAfter ? "every allocation from the n-th on refused"
                                             : "the n-th allocation alone refused";
}

// While one lives, the thread that made it gets the first `allowed` allocations, operator new,
// malloc, calloc and realloc in one count, and then the next one fails, with every one after it or
// alone (`refusal`): the throwing forms of operator new throw std::bad_alloc, the nothrow forms
// and the C functions return null (the C functions with errno ENOMEM). Other threads allocate as
// usual. Not nested.
class FailingAllocations {
public:
    explicit FailingAllocations(long allowed = 0, Refusal refusal = Refusal::EveryOneAfter);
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

// Where each run of a walk calls: on the walking thread, or on a thread of its own that starts for
// the run, so that every run meets what a call does on a thread's first use of it (per-thread data
// of the libraries, made on first touch) at each of its allocations.
enum class RunThread { Walking, Fresh };

// Runs `call` again and again with the allocations after the first `allowed` ones refused as
// `refusal` says, for allowed 0, 1, 2 and so on, until a run is refused nothing. After each run,
// with allocations working again, `check(result, refused)` gets what the call returned and
// whether any allocation was refused in that run. An exception that leaves `call` ends the walk
// and reaches the test.
template <class Call, class Check>
void WalkAllocationFailures(Refusal refusal, Call call, Check check, RunThread where = RunThread::Walking) {
    for (long allowed = 0;; ++allowed) {
        bool refused = false;
        std::optional<std::invoke_result_t<Call&>> result;
        std::exception_ptr escaped;
        const auto run = [&] {
            try {
                const FailingAllocations failing(allowed, refusal);
                result.emplace(call());
                refused = failing.Refused() > 0;
            } catch (...) {
                escaped = std::current_exception();
            }
        };
        if (where == RunThread::Fresh)
            std::thread(run).join();
        else
            run();
        if (escaped)
            std::rethrow_exception(escaped);
        check(*result, refused);
        if (!refused)
            return;
    }
}

} // namespace quarry::testsupport
