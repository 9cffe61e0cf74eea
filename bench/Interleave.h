// Times two operations against each other in one process. Every repetition runs a batch of one
// and a batch of the other, back to back and in alternating order, so that both meet the same
// state of the machine (clock, caches, other load); the ratio of each repetition is kept and the
// median of those ratios reported.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace quarry::bench {

struct PairTiming {
    double firstSeconds;  // median time of one call of the first operation
    double secondSeconds; // median time of one call of the second operation
    double ratio;         // median over the repetitions of second time / first time
};

namespace detail {

template <typename Operation> double SecondsPerCall(Operation& operation, long calls) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i)
        operation();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(calls);
}

// Calls per batch so that a batch takes at least batchSeconds (one call at least).
template <typename Operation> long CallsPerBatch(Operation& operation, double batchSeconds) {
    operation(); // warms caches and lets lazy set-up happen outside the timing
    long calls = 1;
    while (SecondsPerCall(operation, calls) * static_cast<double>(calls) < batchSeconds && calls < (1L << 24))
        calls *= 2;
    return calls;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace detail

template <typename First, typename Second>
PairTiming Interleave(First first, Second second, int repetitions, double batchSeconds) {
    const long firstCalls = detail::CallsPerBatch(first, batchSeconds);
    const long secondCalls = detail::CallsPerBatch(second, batchSeconds);
    std::vector<double> firstTimes, secondTimes, ratios;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        double a = 0;
        double b = 0;
        if (repetition % 2 == 0) {
            a = detail::SecondsPerCall(first, firstCalls);
            b = detail::SecondsPerCall(second, secondCalls);
        } else {
            b = detail::SecondsPerCall(second, secondCalls);
            a = detail::SecondsPerCall(first, firstCalls);
        }
        firstTimes.push_back(a);
        secondTimes.push_back(b);
        ratios.push_back(b / a);
    }
    return PairTiming{detail::Median(firstTimes), detail::Median(secondTimes), detail::Median(ratios)};
}

} // namespace quarry::bench
