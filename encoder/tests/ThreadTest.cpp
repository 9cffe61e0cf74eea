// The library's thread contract: separate results on separate threads are safe. Threads that each
// encode their own data and write every output of their own results, all at once, get exactly the
// bytes that one thread alone gets; and the library calls none of the C library's time functions
// that share one static result between threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ImageTestSupport.h"
#include "quarrycore4.h"

#include <quarry/gdi/WinMetaFile.h>

namespace {

using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::TempFolder;

struct Outputs {
    std::string barcodeString;
    std::vector<unsigned char> png, svg, eps, emf;

    bool operator==(const Outputs& other) const {
        return barcodeString == other.barcodeString && png == other.png && svg == other.svg &&
               eps == other.eps && emf == other.emf;
    }
};

// A PNG's chunks without its time chunk, which tells the second the file was written.
std::vector<unsigned char> WithoutTime(const std::vector<unsigned char>& file) {
    std::vector<unsigned char> kept;
    for (const quarry::imagetest::PngChunk& chunk : quarry::imagetest::PngChunks(file)) {
        if (chunk.type == "tIME")
            continue;
        kept.insert(kept.end(), chunk.type.begin(), chunk.type.end());
        kept.insert(kept.end(), chunk.data.begin(), chunk.data.end());
    }
    return kept;
}

// Every output of one input, its files written under `prefix`.
Outputs MakeOutputs(const std::string& data, const std::string& prefix) {
    Outputs outputs;
    IPdf417Result* result = nullptr;
    if (PDF417Encode(data.c_str(), 0, 0, 9, 1, 0.0, 3.0, &result) != 0)
        return outputs;
    int size = 0;
    PDF417ResultGetBarcodeString(result, nullptr, &size, "\n");
    outputs.barcodeString.assign(static_cast<size_t>(size), '\0');
    PDF417ResultGetBarcodeString(result, outputs.barcodeString.data(), &size, "\n");
    const std::string png = prefix + ".png", svg = prefix + ".svg", eps = prefix + ".eps";
    PaintPDF417ImageRaster(result, png.c_str(), 2, 0, 0xFFFFFF, PDF417_RASTER_PNG);
    PaintPDF417ImageVector(result, svg.c_str(), 30, 600, 0, 0xFFFFFF, PDF417_VECTOR_SVG);
    PaintPDF417ImageVector(result, eps.c_str(), 30, 600, 0, 0xFFFFFF, PDF417_VECTOR_EPS);
    outputs.png = WithoutTime(ReadFileBytes(png));
    outputs.svg = ReadFileBytes(svg);
    outputs.eps = ReadFileBytes(eps);
    if (HENHMETAFILE metafile = PaintPDF417ImageEMF(result, 30, 600, 0, 0xFFFFFF)) {
        outputs.emf = quarry::imagetest::MetafileBytes(metafile);
        DeleteEnhMetaFile(metafile);
    }
    DestroyPDF417EncodeResult(result);
    return outputs;
}

TEST(ThreadTest, SeparateResultsOnSeparateThreadsGiveTheSameBytes) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 12;
    TempFolder folder;
    std::vector<std::string> inputs;
    std::vector<Outputs> alone;
    for (int t = 0; t < kThreads; ++t) {
        inputs.push_back("thread " + std::to_string(t) + ": " +
                         std::string(40 + 90 * t, static_cast<char>('a' + t)) +
                         " 0123456789012345678901234567890 ~d200~d201");
        alone.push_back(MakeOutputs(inputs.back(), folder.File("alone" + std::to_string(t))));
        ASSERT_FALSE(alone.back().barcodeString.empty());
        ASSERT_FALSE(alone.back().png.empty());
        ASSERT_FALSE(alone.back().emf.empty());
    }
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string prefix = folder.File("thread" + std::to_string(t));
            for (int round = 0; round < kRounds; ++round)
                if (!(MakeOutputs(inputs[t], prefix) == alone[t]))
                    ++mismatches[t];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(mismatches[t], 0);
    }
}

// The names a shared object takes from other objects, as binutils' nm lists its undefined dynamic
// symbols. Empty when nm cannot read the file.
std::set<std::string> ImportedNames(const std::string& path, const TempFolder& folder) {
    std::set<std::string> names;
    const std::string listing = folder.File("imports.txt");
    if (quarry::testsupport::RunProgram({"nm", "--dynamic", "--undefined-only", "--format=just-symbols",
                                         "--without-symbol-versions", path},
                                        listing) != 0)
        return names;
    std::istringstream lines(quarry::imagetest::ReadFileText(listing));
    for (std::string name; std::getline(lines, name);)
        names.insert(name);
    return names;
}

TEST(ThreadTest, LibraryImportsNoTimeFunctionWithAStaticResult) {
    const char* binDir = std::getenv("QUARRY_BIN_DIR");
    const std::string path = std::string(binDir != nullptr ? binDir : ".") + "/libquarrycore4_x64.so";
    TempFolder folder;
    const std::set<std::string> imported = ImportedNames(path, folder);
    ASSERT_TRUE(imported.count("png_set_tIME")) << "the imports of " << path << " were not read";
    const char* const unsafe[] = {
        "gmtime",
        "localtime",
        "ctime",
        "asctime",
        "png_convert_from_time_t", // libpng's conversion calls gmtime
    };
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        EXPECT_EQ(imported.count(name), 0u);
    }
}

} // namespace
