// How the registry store meets a file that is no store but begins with many blank lines: each
// call reads up to the first line that is not blank and refuses the file. Its time sits beside a
// plain read of the same bytes in 64 KiB blocks, the floor that any reader of them pays; the ratio
// of the two says what the store adds to reading.
#include <benchmark/benchmark.h>

#include <quarry/com/Registry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBlankMebibytes = 64;

// A file of blank lines (line feeds, then a long line of spaces) and one line that is no header.
const std::string& BlankLinesFile() {
    static const std::string path = [] {
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string name =
            std::string(folder) + "/quarry-registry-bench-" + std::to_string(getpid()) + ".dat";
        std::FILE* file = std::fopen(name.c_str(), "wb");
        const std::string lineFeeds(1 << 19, '\n');
        const std::string spaces(1 << 19, ' ');
        for (int block = 0; block < kBlankMebibytes; ++block)
            std::fputs((block % 2 == 0 ? lineFeeds : spaces).c_str(), file);
        std::fputs("\n[no store]\n", file);
        std::fclose(file);
        setenv("QUARRY_REGISTRY_FILE", name.c_str(), 1);
        return name;
    }();
    return path;
}

// The store reads a file again only when it changed: each round gives it a new modification time
// (outside the timing).
void StoreRefusesTheFile(benchmark::State& state) {
    const std::string& path = BlankLinesFile();
    long round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {1'000'000 + round / 1'000'000'000, round % 1'000'000'000}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        state.ResumeTiming();
        HKEY key = nullptr;
        benchmark::DoNotOptimize(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Anything", 0, KEY_READ, &key));
    }
    state.SetBytesProcessed(state.iterations() * (int64_t{kBlankMebibytes} << 20));
}
BENCHMARK(StoreRefusesTheFile)->Unit(benchmark::kMillisecond);

void PlainReadOfTheFile(benchmark::State& state) {
    const std::string& path = BlankLinesFile();
    std::vector<char> block(64 << 10);
    for (auto _ : state) {
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(file, block.data(), block.size()) > 0)
            benchmark::ClobberMemory();
        close(file);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t{kBlankMebibytes} << 20));
}
BENCHMARK(PlainReadOfTheFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::remove(BlankLinesFile().c_str());
    return 0;
}
