// Throughput of PDF417Encode + DestroyPDF417EncodeResult on typical and adversarial inputs, with
// the number of heap allocations each encode makes.
#include "BenchInputs.h"

#include <benchmark/benchmark.h>
#include <quarry/AllocationHook.h>

#include <string>

#include "EscapeScanner.h"
#include "quarrycore4.h"

namespace {

using quarry::bench::Alternating;
using quarry::bench::Digits;
using quarry::bench::EnglishText;
using quarry::bench::EscapeForEncoder;
using quarry::bench::MixedText;
using quarry::bench::ShortText;
using quarry::testsupport::AllocationCount;

// The 800 random bytes, written with the escapes for the two bytes that cannot stand for themselves.
std::string RandomBytes() {
    // The encoder takes a C string, so a raw NUL would end the input early. EscapeForEncoder turns
    // NUL into "~@" and '~' into "~~".
    return EscapeForEncoder(quarry::bench::RandomBytes());
}

// A warm-up encode, outside the timed loop, supplies the status counter. Its result is destroyed
// before the allocation count is read. As in OurSymbol's call, 9 is the error correction level and
// 3.0 the module height ratio.
void Encode(benchmark::State& state, const std::string& input) {
    IPdf417Result* result = nullptr;
    const int status = PDF417Encode(input.c_str(), 0, 0, 9, 1, 0.0, 3.0, &result);
    if (result)
        DestroyPDF417EncodeResult(result);
    // Only allocations made inside the loop count: 1200 allocations over 100 encodes give
    // allocations_per_encode 12.
    const long before = AllocationCount();
    long encodes = 0;
    for (auto _ : state) {
        // Reset on each iteration, so an encode that sets no result does not make the loop destroy
        // the previous pointer a second time.
        result = nullptr;
        benchmark::DoNotOptimize(PDF417Encode(input.c_str(), 0, 0, 9, 1, 0.0, 3.0, &result));
        if (result)
            DestroyPDF417EncodeResult(result);
        ++encodes;
    }
    // The byte count is the escaped text's length, not the data bytes'.
    state.SetBytesProcessed(static_cast<int64_t>(encodes) * static_cast<int64_t>(input.size()));
    state.counters["allocations_per_encode"] =
        encodes ? static_cast<double>(AllocationCount() - before) / static_cast<double>(encodes) : 0.0;
    // Set to 1 only when the warm-up encode returned 0.
    state.counters["status_ok"] = status == 0 ? 1 : 0;
}

// The stage before the layout alone: escapes, segmentation and compaction.
void Scan(benchmark::State& state, const std::string& input) {
    // Both output arrays live on the stack, sized to kMaxCodewords, and are reused on every
    // iteration.
    int codewords[vantrel2::pdf417encode::kMaxCodewords];
    int macro[vantrel2::pdf417encode::kMaxCodewords];
    const int length = static_cast<int>(input.size());
    const auto* data = reinterpret_cast<const unsigned char*>(input.c_str());
    for (auto _ : state) {
        int count = 0;
        int macroCount = 0;
        benchmark::DoNotOptimize(
            vantrel2::pdf417encode::ScanInput(data, length, codewords, count, macro, macroCount));
        // ClobberMemory makes the writes ScanInput made to the arrays count as observed, so they
        // are not optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

// Each input is registered under both Encode and Scan, so the whole encode and the scanning stage
// can be compared input by input.
BENCHMARK_CAPTURE(Encode, text_20, ShortText());
BENCHMARK_CAPTURE(Encode, english_300, EnglishText());
BENCHMARK_CAPTURE(Encode, digits_1000, Digits());
BENCHMARK_CAPTURE(Encode, random_bytes_800, RandomBytes());
BENCHMARK_CAPTURE(Encode, mixed_text_1800, MixedText());
BENCHMARK_CAPTURE(Encode, alternating_2700, Alternating());
BENCHMARK_CAPTURE(Scan, text_20, ShortText());
BENCHMARK_CAPTURE(Scan, english_300, EnglishText());
BENCHMARK_CAPTURE(Scan, digits_1000, Digits());
BENCHMARK_CAPTURE(Scan, random_bytes_800, RandomBytes());
BENCHMARK_CAPTURE(Scan, mixed_text_1800, MixedText());
BENCHMARK_CAPTURE(Scan, alternating_2700, Alternating());

} // namespace

BENCHMARK_MAIN();
