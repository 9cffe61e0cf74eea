// Throughput of the image exports on an 1800-character symbol: PNG (level 9), SVG and enhanced
// metafile output, with a bare deflate of the same unfiltered pixel rows at level 9 with zlib's
// full search, the way the PNG writer once compressed them, for comparison.
#include "BenchInputs.h"

#include <benchmark/benchmark.h>

#include "ModuleArray.h"
#include "quarrycore4.h"

#include <quarry/gdi/Gdi.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// With 3 pixels per module and a height ratio of 3.0, each symbol row is 9 pixel rows tall, the
// height DeflateFloor rebuilds.
constexpr int kPixelsPerModule = 3;
constexpr double kModuleHeightRatio = 3.0;

using quarry::bench::MixedText;

// Owns one encode of MixedText for the length of a benchmark and destroys it on exit. get()
// returns null when the encoder set no result, and each benchmark then skips.
class Symbol {
public:
    Symbol() { PDF417Encode(MixedText().c_str(), 0, 0, 9, 1, 0.0, kModuleHeightRatio, &m_result); }
    ~Symbol() {
        if (m_result)
            DestroyPDF417EncodeResult(m_result);
    }
    IPdf417Result* get() const { return m_result; }

private:
    IPdf417Result* m_result = nullptr;
};

// The process id in the name keeps concurrent runs from writing to the same file.
std::string OutputPath(const char* ending) {
    return "/tmp/quarry-image-bench-" + std::to_string(getpid()) + ending;
}

// Runs after the loop, so the file size and the status come from the last iteration's write. The
// file is then removed.
void Report(benchmark::State& state, const std::string& path, int status) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        state.counters["file_bytes"] = static_cast<double>(std::ftell(file));
        std::fclose(file);
    }
    state.counters["status"] = status;
    std::remove(path.c_str());
}

void Png(benchmark::State& state) {
    Symbol symbol;
    if (!symbol.get()) {
        state.SkipWithError("the symbol could not be encoded");
        return;
    }
    const std::string path = OutputPath(".png");
    int status = -1;
    for (auto _ : state)
        status = PaintPDF417ImageRaster(symbol.get(), path.c_str(), kPixelsPerModule, 0, 0xFFFFFF,
                                        PDF417_RASTER_PNG);
    state.counters["rows"] = PDF417ResultGetNumRows(symbol.get());
    Report(state, path, status);
}

// The same pixel rows as the PNG (filter byte 0 each), deflated at level 9 in one call.
void DeflateFloor(benchmark::State& state) {
    Symbol symbol;
    if (!symbol.get()) {
        state.SkipWithError("the symbol could not be encoded");
        return;
    }
    vantrel2::pdf417encode::ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    vantrel2::pdf417encode::BuildModuleArray(symbol.get(), modules, rows, width);
    // 3 × 3.0 = 9 pixel rows per symbol row.
    const int rowHeight = static_cast<int>(kPixelsPerModule * kModuleHeightRatio);
    // Width times 3 pixels plus one leading filter byte: a width of 100 modules gives 301 bytes.
    const size_t stride = static_cast<size_t>(width) * kPixelsPerModule + 1;
    std::vector<unsigned char> raw;
    for (int r = 0; r < rows; ++r) {
        // The line starts as all zeros, so byte 0 holds filter type 0 (None).
        std::vector<unsigned char> line(stride, 0);
        for (int c = 0; c < width; ++c)
            for (int dx = 0; dx < kPixelsPerModule; ++dx)
                line[1 + c * kPixelsPerModule + dx] = (modules.get()[r * width + c] & 1) ? 0 : 1;
        // Every repeat copies the whole line, filter byte 0 included. No Up filter is used here,
        // unlike FilteredRows.
        for (int y = 0; y < rowHeight; ++y)
            raw.insert(raw.end(), line.begin(), line.end());
    }
    // compressBound gives the worst-case packed size, so compress2 always has room. size is reset
    // on each iteration because compress2 overwrites it with the packed length.
    std::vector<unsigned char> packed(compressBound(raw.size()));
    for (auto _ : state) {
        uLongf size = packed.size();
        benchmark::DoNotOptimize(compress2(packed.data(), &size, raw.data(), raw.size(), 9));
    }
}

void Svg(benchmark::State& state) {
    Symbol symbol;
    if (!symbol.get()) {
        state.SkipWithError("the symbol could not be encoded");
        return;
    }
    const std::string path = OutputPath(".svg");
    int status = -1;
    for (auto _ : state)
        status = PaintPDF417ImageVector(symbol.get(), path.c_str(), 33, 300, 0, 0xFFFFFF, PDF417_VECTOR_SVG);
    Report(state, path, status);
}

void EmfFile(benchmark::State& state) {
    Symbol symbol;
    if (!symbol.get()) {
        state.SkipWithError("the symbol could not be encoded");
        return;
    }
    const std::string path = OutputPath(".emf");
    int status = -1;
    for (auto _ : state)
        status = PaintPDF417ImageVector(symbol.get(), path.c_str(), 33, 300, 0, 0xFFFFFF, PDF417_VECTOR_EMF);
    Report(state, path, status);
}

void EmfHandle(benchmark::State& state) {
    Symbol symbol;
    if (!symbol.get()) {
        state.SkipWithError("the symbol could not be encoded");
        return;
    }
    for (auto _ : state) {
        // The handle is created and deleted within one iteration, so the number of live metafiles
        // stays at one.
        HENHMETAFILE metafile = PaintPDF417ImageEMF(symbol.get(), 33, 300, 0, 0xFFFFFF);
        benchmark::DoNotOptimize(metafile);
        DeleteEnhMetaFile(metafile);
    }
}

// Every benchmark reports in milliseconds, since one image export takes far longer than an encode.
BENCHMARK(Png)->Unit(benchmark::kMillisecond);
BENCHMARK(DeflateFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(EmfFile)->Unit(benchmark::kMillisecond);
BENCHMARK(EmfHandle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
