// SVG and EPS output: the snap of module sizes, the exact text of both formats, failures, and
// each file rendered by another program (rsvg-convert, Ghostscript) and decoded.
#include "ImageTestSupport.h"

#include "images/ModuleSnap.h"
#include "images/VectorWriters.h"
#include "quarrycore4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using quarry::imagetest::EncodedSymbol;
using quarry::imagetest::ModulesOf;
using quarry::imagetest::ReadBackAndDecode;
using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::ReadFileText;
using quarry::imagetest::TempFolder;
using quarry::imagetest::WriteFileBytes;
using vantrel2::pdf417encode::SnapModuleSize;

// Splits on newlines with getline, so a final newline adds no empty line, but "\n\n" yields one
// empty line between. The tests index these lines: for example, [3] is the <svg line because the
// DOCTYPE takes two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Six decimals show the float that the snap returns, so 33.866665 is compared rather than a
// rounded double value.
std::string Printed(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

TEST(ImageVectorTest, SinglePrecisionSnapKeepsTheFraction) {
    struct Case {
        float length;
        int resolution;
        const char* expect; // printed with six decimals
    };
    // The second length is the module height for ratio 3.1 on width 33, narrowed from double.
    const Case cases[] = {
        {33.0f, 300, "33.866665"},                         // 4 dots
        {static_cast<float>(33 * 3.1), 300, "101.599998"}, // 102.3 -> 12 dots, 101.6
        {1.0f, 300, "8.466666"},                           // below one dot: one dot
        {0.0f, 300, "8.466666"},                           // zero: one dot
        {-20.0f, 300, "8.466666"},                         // negative: one dot
        {25.0f, 300, "25.400000"},                         // 2.95 dots -> 3
        {100.0f, 72, "105.833336"},                        // 2.83 dots -> 3 at 72 dpi
        {50.8f, 1000, "50.799999"},                        // exactly 20 dots
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.resolution));
        EXPECT_EQ(Printed(SnapModuleSize(c.length, c.resolution)), c.expect);
    }
}

// Width is columns × module width (3 × 0.5 = 1.5mm) and height is rows × module height (2 × 1.25 =
// 2.5mm). A background rect comes first, then one rect per dark module in row order at x = column
// × width and y = row × height, with colours as lowercase six-digit hex.
TEST(ImageVectorTest, SvgTextIsExact) {
    // Two rows of three modules: dark, light, dark / light, dark, light.
    const unsigned char modules[] = {1, 0, 1, 0, 1, 0};
    std::ostringstream out;
    // 0 is the success status.
    EXPECT_EQ(vantrel2::pdf417encode::WriteSvg(modules, 2, 3, out, 0.5f, 1.25f, "mm", 0x123456, 0xFFFFFF), 0);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \n"
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
        "<svg width=\"1.5mm\" height=\"2.5mm\" version=\"1.1\" \n"
        "xmlns=\"http://www.w3.org/2000/svg\">\n"
        "<rect x=\"0mm\" y=\"0mm\" width=\"1.5mm\" height=\"2.5mm\" style=\"fill:#ffffff;\" />\n"
        "<rect x=\"0mm\" y=\"0mm\" width=\"0.5mm\" height=\"1.25mm\" style=\"fill:#123456;\" />\n"
        "<rect x=\"1mm\" y=\"0mm\" width=\"0.5mm\" height=\"1.25mm\" style=\"fill:#123456;\" />\n"
        "<rect x=\"0.5mm\" y=\"1.25mm\" width=\"0.5mm\" height=\"1.25mm\" style=\"fill:#123456;\" />\n"
        "</svg>\n";
    EXPECT_EQ(out.str(), expected);

    // A null unit puts nothing behind the lengths.
    std::ostringstream bare;
    // With no unit, the width is 3 × 2 = 6 and the height is 2 × 6 = 12. Foreground 0 prints as
    // #000000, and index 6 is the first dark rect after the background at index 5.
    vantrel2::pdf417encode::WriteSvg(modules, 2, 3, bare, 2.0f, 6.0f, nullptr, 0, 0xFFFFFF);
    EXPECT_EQ(Lines(bare.str())[3], "<svg width=\"6\" height=\"12\" version=\"1.1\" ");
    EXPECT_EQ(Lines(bare.str())[6],
              "<rect x=\"0\" y=\"0\" width=\"2\" height=\"6\" style=\"fill:#000000;\" />");
}

// EPS lengths stay in hundredths of a millimetre, and the scale 0.02835 (72/2540) turns them into
// points. The bounding box holds the whole totals: 100 hundredths give 2.835, so 3, and 300 give
// 8.5, so 9.
TEST(ImageVectorTest, EpsTextIsExact) {
    const unsigned char modules[] = {0, 1, 1, 0};
    std::ostringstream out;
    EXPECT_EQ(vantrel2::pdf417encode::WriteEps(modules, 2, 2, out, 50.0f, 150.0f, 0xFF8000, 0x000000, "Maker",
                                               "Name"),
              0);
    // The back colour fills the whole symbol first. The fore colour 0xFF8000 is then set once as
    // 1.00 0.50 0.00, and each dark module is a closed path from its top-left corner, since
    // PostScript y grows upward: row 0 column 1 starts at 50, 300 and row 1 column 0 starts at 0,
    // 150.
    const std::string expected = "%!PS-Adobe-3.0 EPSF-3.0\n"
                                 "%%Creator: Maker\n"
                                 "%%Title: Name\n"
                                 "%%Pages: 0\n"
                                 "%%BoundingBox: 0 0 3 9\n"
                                 "%%EndComments\n"
                                 "0.02835 0.02835 scale\n"
                                 "newpath\n"
                                 "0.00 0.00 0.00 setrgbcolor\n"
                                 "0 0 moveto\n"
                                 "100.00 0 rlineto\n"
                                 "0 300.00 rlineto\n"
                                 "-100.00 0 rlineto\n"
                                 "0 -300.00 rlineto\n"
                                 "fill\n"
                                 "1.00 0.50 0.00 setrgbcolor\n"
                                 "50.00 300.00 moveto\n"
                                 "50.00 0 rlineto\n"
                                 "0 -150.00 rlineto\n"
                                 "-50.00 0 rlineto\n"
                                 "0 150.00 rlineto\n"
                                 "fill\n"
                                 "0.00 150.00 moveto\n"
                                 "50.00 0 rlineto\n"
                                 "0 -150.00 rlineto\n"
                                 "-50.00 0 rlineto\n"
                                 "0 150.00 rlineto\n"
                                 "fill\n"
                                 "\n"
                                 "showpage\n";
    EXPECT_EQ(out.str(), expected);

    // Without creator and title the two lines are left out.
    std::ostringstream bare;
    // With both null, %%Pages moves up to index 1, right after the header line.
    vantrel2::pdf417encode::WriteEps(modules, 2, 2, bare, 50.0f, 150.0f, 0, 0xFFFFFF, nullptr, nullptr);
    EXPECT_EQ(Lines(bare.str())[1], "%%Pages: 0");
}

// A bounding box beyond the int range is held at its ends, as every other size the writers
// convert; a module height that is not a number gives 0.
TEST(ImageVectorTest, EpsBoundingBoxStaysInTheIntRange) {
    struct Case {
        const char* what;
        float moduleWidth;
        float moduleHeight;
        const char* box;
    } const cases[] = {
        {"ordinary sizes", 50.0f, 150.0f, "%%BoundingBox: 0 0 3 9"},
        {"a width past the int range", 4e10f, 150.0f, "%%BoundingBox: 0 0 2147483647 9"},
        {"a negative width past it", -4e10f, 150.0f, "%%BoundingBox: 0 0 -2147483648 9"},
        {"an infinite height", 50.0f, INFINITY, "%%BoundingBox: 0 0 3 2147483647"},
        {"a negative infinite height", 50.0f, -INFINITY, "%%BoundingBox: 0 0 3 -2147483648"},
        {"a height that is not a number", 50.0f, NAN, "%%BoundingBox: 0 0 3 0"},
    };
    const unsigned char modules[] = {0, 1, 1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        // A width of 4e10 × 2 modules is 8e10 hundredths, about 2.27e9 points after scaling, which
        // is past 2147483647, so the box is held at that value.
        vantrel2::pdf417encode::WriteEps(modules, 2, 2, out, c.moduleWidth, c.moduleHeight, 0, 0xFFFFFF,
                                         nullptr, nullptr);
        // Without creator and title, the bounding box is at index 2.
        EXPECT_EQ(Lines(out.str())[2], c.box);
    }
}

// Huge integer module widths across all columns, together with infinite heights, must still give a
// bounding box of whole values held at the int limits.
TEST(ImageVectorTest, EpsExportOfHugeModulesKeepsAWholeBoundingBox) {
    struct Case {
        const char* what;
        int moduleWidth;
        const char* box;
    } const cases[] = {
        {"the largest width, infinite heights", 2147483647, "%%BoundingBox: 0 0 2147483647 2147483647"},
        {"the most negative width", -2147483647, "%%BoundingBox: 0 0 -2147483648 -2147483648"},
    };
    // A module height ratio of 1e300 makes every module height infinite in single precision.
    EncodedSymbol symbol("A", 0, 0, 9, 1e300);
    ASSERT_EQ(symbol.status(), 0);
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes the same file, so only that case's output is read back.
        const std::string path = folder.File("huge.eps");
        // A resolution of 0 or below leaves the sizes unsnapped.
        ASSERT_EQ(PaintPDF417ImageVector(symbol.get(), path.c_str(), c.moduleWidth, -2, 0, 0xFFFFFF,
                                         PDF417_VECTOR_EPS),
                  0);
        // The export writes a creator and a title, so the bounding box sits at index 3.
        EXPECT_EQ(Lines(ReadFileText(path))[3], c.box);
    }
}

// The snap of 33 at 300 dpi is 33.8667 hundredths (0.338667 mm), and 86 of them make 29.1253 mm;
// the height 102.3 snaps to 101.6, and three rows make 3.048 mm. In points the box is 2912.53 ×
// 0.02835 = 82.6, so 83, by 304.8 × 0.02835 = 8.6, so 9.
TEST(ImageVectorTest, ExportSnapsSizesAndWritesOneShapePerDarkModule) {
    // 3 rows of 86 modules, 33 hundredths of a millimetre at 300 dpi, ratio 3.1.
    EncodedSymbol symbol("", 3, 1, 0, 3.1);
    ASSERT_EQ(symbol.status(), 0);
    int rows = 0;
    int width = 0;
    const auto modules = ModulesOf(symbol.get(), rows, width);
    ASSERT_EQ(width, 86);
    // Only bit 0 marks a dark module, so dark counts the shapes each writer must emit.
    int dark = 0;
    for (uint8_t module : modules)
        dark += module & 1;
    TempFolder folder;

    const std::string svgPath = folder.File("symbol.svg");
    ASSERT_EQ(PaintPDF417ImageVector(symbol.get(), svgPath.c_str(), 33, 300, 0, 0xFFFFFF, PDF417_VECTOR_SVG),
              0);
    const auto svg = Lines(ReadFileText(svgPath));
    // Five header lines, the background rect, one rect per dark module, and </svg>.
    ASSERT_EQ(svg.size(), static_cast<size_t>(5 + 1 + dark + 1));
    EXPECT_EQ(svg[3], "<svg width=\"29.1253mm\" height=\"3.048mm\" version=\"1.1\" ");
    EXPECT_EQ(svg[5],
              "<rect x=\"0mm\" y=\"0mm\" width=\"29.1253mm\" height=\"3.048mm\" style=\"fill:#ffffff;\" />");
    // The first module of every row is dark (start pattern); row 1's first rect is at y 1.016mm.
    EXPECT_EQ(svg[6],
              "<rect x=\"0mm\" y=\"0mm\" width=\"0.338667mm\" height=\"1.016mm\" style=\"fill:#000000;\" />");
    EXPECT_EQ(svg.back(), "</svg>");

    const std::string epsPath = folder.File("symbol.eps");
    ASSERT_EQ(PaintPDF417ImageVector(symbol.get(), epsPath.c_str(), 33, 300, 0, 0xFFFFFF, PDF417_VECTOR_EPS),
              0);
    const std::string eps = ReadFileText(epsPath);
    const auto epsLines = Lines(eps);
    EXPECT_EQ(epsLines[1], "%%Creator: PDF417Typerune");
    EXPECT_EQ(epsLines[3], "%%BoundingBox: 0 0 83 9");
    // Index 7 is the background colour, after the header, creator, title, box, end of comments,
    // scale and newpath; index 14 follows the background's four path lines and fill.
    EXPECT_EQ(epsLines[7], "1.00 1.00 1.00 setrgbcolor");
    EXPECT_EQ(epsLines[14], "0.00 0.00 0.00 setrgbcolor");
    // The first dark module is row 0's start at the top, y = 3 × 101.6 = 304.80, with its width
    // printed as 33.87.
    EXPECT_EQ(epsLines[15], "0.00 304.80 moveto");
    EXPECT_EQ(epsLines[16], "33.87 0 rlineto");
    EXPECT_EQ(epsLines[17], "0 -101.60 rlineto");
    size_t fills = 0;
    for (const auto& line : epsLines)
        fills += line == "fill";
    // There is one fill for the background and one per dark module.
    EXPECT_EQ(fills, static_cast<size_t>(1 + dark));
    // The file ends with an empty line, then showpage.
    EXPECT_EQ(eps.substr(eps.size() - 11), "\n\nshowpage\n");
}

// Each case checks a status and, for the first two targets, that the file system is left as it
// was. No file appears in the missing folder, and an invalid type is refused before the existing
// file is opened, so its four bytes stay.
TEST(ImageVectorTest, FailuresGiveTheirStatus) {
    enum Target {
        kMissingFolder, // a file in a folder that does not exist
        kExistingFile,  // a file that holds bytes of its own
        kFullDevice,    // /dev/full: it opens, but takes no byte
    };
    struct Case {
        const char* name;
        Target target;
        int imageType;
        int expect;
    };
    const Case cases[] = {
        {"svg in a missing folder", kMissingFolder, PDF417_VECTOR_SVG, PDF417_ERR_FILE},
        {"emf in a missing folder", kMissingFolder, PDF417_VECTOR_EMF, PDF417_ERR_FILE},
        {"unknown type in a missing folder: the type comes first", kMissingFolder, 7, PDF417_ERR_INVALID_ARG},
        {"type 0 is no vector type: the file keeps its bytes", kExistingFile, 0, PDF417_ERR_INVALID_ARG},
        {"type 4 is no vector type: the file keeps its bytes", kExistingFile, 4, PDF417_ERR_INVALID_ARG},
        {"svg onto a full device", kFullDevice, PDF417_VECTOR_SVG, PDF417_ERR_FILE},
        {"emf onto a full device", kFullDevice, PDF417_VECTOR_EMF, PDF417_ERR_FILE},
        {"eps onto a full device", kFullDevice, PDF417_VECTOR_EPS, PDF417_ERR_FILE},
    };
    EncodedSymbol symbol("Full disk check", 0, 0, 2, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    TempFolder folder;
    const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // /dev/full opens, but every write to it fails, so these cases give PDF417_ERR_FILE only
        // if write or flush failures are reported, not just open failures.
        std::string path = "/dev/full";
        if (c.target == kMissingFolder)
            path = folder.File("missing/symbol.out");
        if (c.target == kExistingFile) {
            path = folder.File("keep.svg");
            // The file gets known bytes first, so any truncation by the export would show.
            WriteFileBytes(path, kept);
        }
        EXPECT_EQ(PaintPDF417ImageVector(symbol.get(), path.c_str(), 33, 300, 0, 0xFFFFFF, c.imageType),
                  c.expect);
        if (c.target == kMissingFolder) {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        if (c.target == kExistingFile) {
            EXPECT_EQ(ReadFileBytes(path), kept);
        }
    }
}

// ReadBackAndDecode renders the file with the program for its kind and decodes the picture. The
// decoded text must equal the input across module widths, resolutions from 203 to 600 dpi, and
// dark-on-light colour pairs.
TEST(ImageVectorTest, IndependentRenderersDecodeTheFiles) {
    struct Case {
        const char* data;
        int imageType;
        const char* kind;
        int moduleWidth;
        int resolution;
        int foreColor;
        int backColor;
    };
    const Case cases[] = {
        {"SVG rendered by rsvg-convert", PDF417_VECTOR_SVG, "svg", 33, 300, 0x000000, 0xFFFFFF},
        {"Navy on ivory SVG 2026", PDF417_VECTOR_SVG, "svg", 25, 600, 0x000080, 0xFFFFF0},
        {"EPS rendered by Ghostscript", PDF417_VECTOR_EPS, "eps", 33, 300, 0x000000, 0xFFFFFF},
        {"31415926535897932384626433832795", PDF417_VECTOR_EPS, "eps", 42, 203, 0x301010, 0xF8F8F8},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EncodedSymbol symbol(c.data, 0, 0, 9, 3.0);
        ASSERT_EQ(symbol.status(), 0);
        // kind serves as both the file extension and the renderer choice.
        const std::string path = folder.File(std::string("decode.") + c.kind);
        ASSERT_EQ(PaintPDF417ImageVector(symbol.get(), path.c_str(), c.moduleWidth, c.resolution, c.foreColor,
                                         c.backColor, c.imageType),
                  0);
        EXPECT_EQ(ReadBackAndDecode(c.kind, path), c.data);
    }
}

} // namespace
