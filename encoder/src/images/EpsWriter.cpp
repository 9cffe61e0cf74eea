#include "images/TextSink.h"
#include "images/VectorWriters.h"

#include "SymbolLayout.h"

#include <cmath>
#include <string>

namespace vantrel2::pdf417encode {

namespace {

// A colour byte scaled by 1/256, as the colour operators take it.
double Component(int color, int shift) {
    return static_cast<float>((color >> shift) & 0xFF) * 0.00390625f;
}

// "%.2f %.2f %.2f setrgbcolor".
void AddColor(std::string& text, int color) {
    text += FixedNumber(Component(color, 16), 2) + " " + FixedNumber(Component(color, 8), 2) + " " +
            FixedNumber(Component(color, 0), 2) + " setrgbcolor\n";
}

// The path of one module, "x y moveto" and four lines, is the x of its column and the rest of its
// row, each formatted once ("%0.2f"), and written through a bounded buffer.
void WriteModules(const unsigned char* modules, int rows, int width, TextSink& sink, float moduleWidth,
                  float moduleHeight, float totalHeight) {
    const double moduleWide = moduleWidth;
    const double moduleHigh = moduleHeight;
    const std::string outline = FixedNumber(moduleWide, 2) + " 0 rlineto\n0 -" + FixedNumber(moduleHigh, 2) +
                                " rlineto\n-" + FixedNumber(moduleWide, 2) + " 0 rlineto\n0 " +
                                FixedNumber(moduleHigh, 2) + " rlineto\nfill\n";
    TextPieces lefts;
    std::string left;
    for (int column = 0; column < width; ++column) {
        left.clear();
        AppendFixedNumber(left, static_cast<float>(column) * moduleWidth, 2);
        left += ' ';
        lefts.Add(left);
    }
    for (int row = 0; row < rows; ++row) {
        // PostScript's y grows upward: the module's top left corner.
        const float top = totalHeight - static_cast<float>(row) * moduleHeight;
        const std::string rest = FixedNumber(top, 2) + " moveto\n" + outline;
        for (int column = 0; column < width; ++column) {
            if (modules[row * width + column] & 1) {
                sink.Append(lefts[static_cast<size_t>(column)]);
                sink.Append(rest);
            }
        }
    }
}

} // namespace

int WriteEps(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
             float moduleHeight, int foreColor, int backColor, const char* creator, const char* title) {
    const float totalWidth = static_cast<float>(width) * moduleWidth;
    const float totalHeight = static_cast<float>(rows) * moduleHeight;
    std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n";
    if (creator)
        text.append("%%Creator: ").append(creator).append("\n");
    if (title)
        text.append("%%Title: ").append(title).append("\n");
    text += "%%Pages: 0\n";
    // The size in points (1/72 inch), raised to whole points and held to the int range, since
    // sizes that large (or infinite) come from sizes no printer has.
    const int boxWidth = TruncateToInt(std::ceil(totalWidth * 72.0f / 1000.0f / 2.54f));
    const int boxHeight = TruncateToInt(std::ceil(totalHeight * 72.0f / 1000.0f / 2.54f));
    text += "%%BoundingBox: 0 0 " + std::to_string(boxWidth) + " " + std::to_string(boxHeight) + "\n";
    text += "%%EndComments\n";
    // From here on one unit is a hundredth of a millimetre (72 / 2540 points).
    const std::string scale = GeneralNumber(0.028346457f, 4);
    text += scale + " " + scale + " scale\n";
    text += "newpath\n";
    AddColor(text, backColor);
    const std::string wide = FixedNumber(totalWidth, 2);
    const std::string high = FixedNumber(totalHeight, 2);
    text += "0 0 moveto\n" + wide + " 0 rlineto\n0 " + high + " rlineto\n-" + wide + " 0 rlineto\n0 -" +
            high + " rlineto\nfill\n";
    AddColor(text, foreColor);
    TextSink sink(out);
    sink.Append(text);
    WriteModules(modules, rows, width, sink, moduleWidth, moduleHeight, totalHeight);
    sink.Append("\nshowpage\n");
    sink.Finish();
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
