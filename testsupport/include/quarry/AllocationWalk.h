// The allocation walk that the tests of memory running out share: a call run with its allocations
// refused one point after another, each way a refusal can go, under a GoogleTest trace that names
// the way.
#pragma once

#include <quarry/AllocationHook.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace quarry::testsupport {

// Walks `call` with every allocation from the n-th on refused, then with the n-th alone refused
// (see WalkAllocationFailures), each check under a trace of the way and of n. `check` gets what the
// call returned and whether an allocation was refused; a check that takes a third argument also
// gets whether the allocations after the refused one were served, as they are when the n-th alone
// is refused. `where` says on which thread each run calls (see RunThread).
template <class Call, class Check>
void WalkBothWays(Call call, Check check, RunThread where = RunThread::Walking) {
    for (const Refusal refusal : kBothRefusals) {
        long run = 0;
        WalkAllocationFailures(
            refusal, call,
            [&](auto& result, bool refused) {
                SCOPED_TRACE(std::string(RefusalName(refusal)) + ", n = " + std::to_string(run++));
                if constexpr (std::is_invocable_v<Check&, decltype(result), bool, bool>)
                    check(result, refused, refusal == Refusal::OnlyTheNext);
                else
                    check(result, refused);
            },
            where);
    }
}

} // namespace quarry::testsupport
