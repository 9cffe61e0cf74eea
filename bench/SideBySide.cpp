// Our encoder beside zint's, interleaved in one process, on the same data bytes (error correction
// level 5, automatic size). Prints how many times as many operations per second we do as zint
// (above 1 is faster): bare encode, encode with the barcode string (against zint's bare encode)
// and the PNG file at 2 pixels per module with rows of 6 pixels; then our SVG, EPS and EMF
// time over our PNG time for the same symbol, and the time per byte of an adversarial input over
// that of the 1800-character text.
//
//     quarry_side_by_side [repetitions]
#include "BenchInputs.h"
#include "Interleave.h"
#include "OurSymbol.h"
#include "ZintSymbol.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace quarry::bench;

constexpr double kBatchSeconds = 0.004;
constexpr int kZintFirstError = 5; // zint's statuses below it are warnings

struct Input {
    const char* name;
    std::string bytes;
};

struct Targets {
    bool met = true;
    void Check(bool ok) { met = met && ok; }
};

// Files go to memory (/dev/shm) where there is such a folder, so that the times are those of the
// writers and not of a disk that other programs share; else to /tmp.
std::string TempPath(const char* ending) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/quarry-side-by-side-" + std::to_string(getpid()) + ending;
}

const char* Mark(bool ok) {
    return ok ? " " : "!";
}

// zlib's fastest search that still writes level 9, runs only (Z_RLE), over the image data of our
// PNG: the least a writer that hands those bytes to zlib takes. Ours deflates from the module
// array instead.
double DeflateFloorSeconds(const OurSymbol& ours, int repetitions) {
    const std::vector<unsigned char> rows = ours.FilteredRows();
    std::vector<unsigned char> packed(compressBound(rows.size()));
    auto deflateRows = [&] {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_RLE);
        stream.next_in = const_cast<unsigned char*>(rows.data());
        stream.avail_in = static_cast<uInt>(rows.size());
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(packed.size());
        deflate(&stream, Z_FINISH);
        deflateEnd(&stream);
    };
    return Interleave(
               deflateRows, [] {}, repetitions, kBatchSeconds)
        .firstSeconds;
}

// One input's row of the ratio table.
void CompareWithZint(const Input& input, int repetitions, Targets& targets) {
    OurSymbol ours(input.bytes);
    ZintSymbol zint(input.bytes);
    const int zintStatus = zint.Encode();
    const int ourStatus = ours.Encode();
    if (zintStatus >= kZintFirstError || ourStatus != 0) {
        std::printf("%-18s not encoded: ours %d, zint %d (%s)\n", input.name, ourStatus, zintStatus,
                    zint.error());
        targets.Check(false);
        return;
    }
    const std::string ourPng = TempPath("-ours.png");
    const std::string zintPng = TempPath("-zint.png");

    const PairTiming encode =
        Interleave([&] { ours.Encode(); }, [&] { zint.Encode(); }, repetitions, kBatchSeconds);
    const PairTiming withString =
        Interleave([&] { ours.EncodeWithString(); }, [&] { zint.Encode(); }, repetitions, kBatchSeconds);
    const PairTiming png = Interleave([&] { ours.WritePng(ourPng); }, [&] { zint.WritePng(zintPng); },
                                      repetitions, kBatchSeconds);
    std::remove(ourPng.c_str());
    std::remove(zintPng.c_str());

    const double floorSeconds = DeflateFloorSeconds(ours, repetitions);
    targets.Check(encode.ratio >= 3.0 && withString.ratio >= 2.0 && png.ratio >= 1.0);
    std::printf("%-18s %5zu  %2dx%-2d %2dx%-2d  %7.2f%s %7.2f%s %7.2f%s   %8.1f %8.1f %8.1f %8.1f %8.1f\n",
                input.name, input.bytes.size(), ours.rows(), ours.columns(), zint.rows(), zint.columns(),
                encode.ratio, Mark(encode.ratio >= 3.0), withString.ratio, Mark(withString.ratio >= 2.0),
                png.ratio, Mark(png.ratio >= 1.0), encode.firstSeconds * 1e6, encode.secondSeconds * 1e6,
                png.firstSeconds * 1e6, png.secondSeconds * 1e6, floorSeconds * 1e6);
}

// Our vector files against our PNG file of the same symbol: time of each over the PNG's.
void CompareWithOurPng(const Input& input, int repetitions, Targets& targets) {
    const OurSymbol ours(input.bytes);
    const std::string pngPath = TempPath(".png");
    const std::string vectorPath = TempPath(".vector");
    std::printf("%-18s", input.name);
    double pngSeconds = 0;
    for (const int type : {PDF417_VECTOR_SVG, PDF417_VECTOR_EPS, PDF417_VECTOR_EMF}) {
        const PairTiming timing =
            Interleave([&] { ours.WritePng(pngPath); }, [&] { ours.WriteVector(vectorPath, type); },
                       repetitions, kBatchSeconds);
        targets.Check(timing.ratio <= 2.0);
        pngSeconds = timing.firstSeconds;
        std::printf("  %7.2f%s %8.1f", timing.ratio, Mark(timing.ratio <= 2.0), timing.secondSeconds * 1e6);
    }
    std::remove(pngPath.c_str());
    std::remove(vectorPath.c_str());
    std::printf("  %8.1f\n", pngSeconds * 1e6);
}

// The adversarial input's time per byte over the 1800-character text's, interleaved.
void ComparePerByte(const Input& adversarial, const Input& reference, int repetitions, Targets& targets) {
    const OurSymbol hard(adversarial.bytes);
    const OurSymbol easy(reference.bytes);
    const PairTiming timing =
        Interleave([&] { easy.Encode(); }, [&] { hard.Encode(); }, repetitions, kBatchSeconds);
    const double perByte = timing.ratio * static_cast<double>(reference.bytes.size()) /
                           static_cast<double>(adversarial.bytes.size());
    targets.Check(perByte <= 10.0);
    std::printf("%-18s %5zu bytes: %8.1f us, %6.1f ns/byte; %s: %6.1f ns/byte; ratio per byte %.2f%s "
                "(target at most 10)\n",
                adversarial.name, adversarial.bytes.size(), timing.secondSeconds * 1e6,
                timing.secondSeconds * 1e9 / static_cast<double>(adversarial.bytes.size()), reference.name,
                timing.firstSeconds * 1e9 / static_cast<double>(reference.bytes.size()), perByte,
                Mark(perByte <= 10.0));
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const Input inputs[] = {
        {"text_20", ShortText()},         {"english_300", EnglishText()},
        {"digits_1000", Digits()},        {"random_bytes_800", RandomBytes()},
        {"mixed_text_1800", MixedText()},
    };
    Targets targets;
    std::printf("Ours / zint, operations per second (above 1: we are faster); %d interleaved repetitions, "
                "medians. '!' marks a missed target.\n"
                "Times in microseconds; 'rle only': zlib's fastest level-9 deflate (runs only) of our PNG's\n"
                "pixel rows alone, the least a writer handing these bytes to zlib takes.\n\n",
                repetitions);
    std::printf("%-18s %5s  %-5s %-5s  %8s %8s %8s   %8s %8s %8s %8s %8s\n", "input", "bytes", "ours", "zint",
                "encode", "+string", "PNG", "us ours", "us zint", "png ours", "png zint", "rle only");
    std::printf("%-18s %5s  %-5s %-5s  %8s %8s %8s\n", "", "", "rxc", "rxc", ">= 3", ">= 2", ">= 1");
    for (const Input& input : inputs)
        CompareWithZint(input, repetitions, targets);

    std::printf("\nOur vector files, time over our PNG time for the same symbol (target at most 2), "
                "and microseconds\n\n");
    std::printf("%-18s  %8s %8s  %8s %8s  %8s %8s  %8s\n", "input", "SVG/PNG", "us", "EPS/PNG", "us",
                "EMF/PNG", "us", "PNG us");
    for (const Input& input : inputs)
        CompareWithOurPng(input, repetitions, targets);

    std::printf("\n");
    ComparePerByte(Input{"alternating_2700", Alternating()}, inputs[4], repetitions, targets);
    std::printf("\n%s\n", targets.met ? "Every target met." : "Some targets missed ('!').");
    return 0;
}
