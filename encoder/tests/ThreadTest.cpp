// The library's thread contract: separate results on separate threads are safe. Threads that each
// encode their own data and write every output of their own results, all at once, get exactly the
// bytes that one thread alone gets; and the library calls none of the C library's time functions
// that share one static result between threads.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <set>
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

// The names a 64-bit shared object takes from other objects: the undefined entries of its dynamic
// symbol table. Empty when the file is no such object.
std::set<std::string> ImportedNames(const std::vector<unsigned char>& file) {
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (file.size() < sizeof header || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64)
        return names;
    std::memcpy(&header, file.data(), sizeof header);
    auto sectionAt = [&](size_t index, Elf64_Shdr& section) {
        const size_t offset = header.e_shoff + index * sizeof(Elf64_Shdr);
        if (index >= header.e_shnum || offset + sizeof section > file.size())
            return false;
        std::memcpy(&section, file.data() + offset, sizeof section);
        return section.sh_offset + section.sh_size <= file.size();
    };
    for (size_t index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr symbols, strings;
        if (!sectionAt(index, symbols) || symbols.sh_type != SHT_DYNSYM ||
            !sectionAt(symbols.sh_link, strings))
            continue;
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + at, sizeof symbol);
            if (symbol.st_shndx != SHN_UNDEF || symbol.st_name >= strings.sh_size)
                continue;
            const char* name =
                reinterpret_cast<const char*>(file.data() + strings.sh_offset + symbol.st_name);
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

TEST(ThreadTest, LibraryImportsNoTimeFunctionWithAStaticResult) {
    const char* binDir = std::getenv("QUARRY_BIN_DIR");
    const std::string path = std::string(binDir != nullptr ? binDir : ".") + "/libquarrycore4_x64.so";
    const std::set<std::string> imported = ImportedNames(ReadFileBytes(path));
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
