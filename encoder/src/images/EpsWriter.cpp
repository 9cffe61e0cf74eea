#include "images/TextSink.h"
#include "images/VectorWriters.h"

#include "SymbolLayout.h"

#include <boost/format.hpp>

#include <cmath>
#include <locale>

namespace vantrel2::pdf417encode {

namespace {

// Formats with '.' as the decimal point whatever the global locale.
boost::format Format(const char* pattern) {
    return boost::format(pattern, std::locale::classic());
}

// A colour byte scaled by 1/256, as the colour operators take it.
double Component(int color, int shift) {
    return static_cast<float>((color >> shift) & 0xFF) * 0.00390625f;
}

void WriteColor(std::ostream& out, int color) {
    out << Format("%.2f %.2f %.2f setrgbcolor\n") % Component(color, 16) % Component(color, 8) %
               Component(color, 0);
}

// The path of one module, "x y moveto" and four lines, is the x of its column and the rest of its
// row, each formatted once ("%0.2f"), and written through a bounded buffer.
void WriteModules(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
                  float moduleHeight, float totalHeight) {
    const double moduleWide = moduleWidth;
    const double moduleHigh = moduleHeight;
    const std::string outline = FixedNumber(moduleWide, 2) + " 0 rlineto\n0 -" + FixedNumber(moduleHigh, 2) +
                                " rlineto\n-" + FixedNumber(moduleWide, 2) + " 0 rlineto\n0 " +
                                FixedNumber(moduleHigh, 2) + " rlineto\nfill\n";
    TextPieces lefts;
    for (int column = 0; column < width; ++column)
        lefts.Add(FixedNumber(static_cast<float>(column) * moduleWidth, 2) + " ");
    TextSink sink(out);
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
    sink.Finish();
}

} // namespace

int WriteEps(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
             float moduleHeight, int foreColor, int backColor, const char* creator, const char* title) {
    const float totalWidth = static_cast<float>(width) * moduleWidth;
    const float totalHeight = static_cast<float>(rows) * moduleHeight;
    out << "%!PS-Adobe-3.0 EPSF-3.0\n";
    if (creator)
        out << Format("%%%%Creator: %s\n") % creator;
    if (title)
        out << Format("%%%%Title: %s\n") % title;
    out << "%%Pages: 0\n";
    // The size in points (1/72 inch), raised to whole points and held to the int range, since
    // sizes that large (or infinite) come from sizes no printer has.
    const int boxWidth = TruncateToInt(std::ceil(totalWidth * 72.0f / 1000.0f / 2.54f));
    const int boxHeight = TruncateToInt(std::ceil(totalHeight * 72.0f / 1000.0f / 2.54f));
    out << Format("%%%%BoundingBox: 0 0 %d %d\n") % boxWidth % boxHeight;
    out << "%%EndComments\n";
    // From here on one unit is a hundredth of a millimetre (72 / 2540 points).
    const float scale = 0.028346457f;
    out << Format("%0.4g %0.4g scale\n") % scale % scale;
    out << "newpath\n";
    WriteColor(out, backColor);
    out << "0 0 moveto\n";
    out << Format("%0.2f 0 rlineto\n") % totalWidth;
    out << Format("0 %0.2f rlineto\n") % totalHeight;
    out << Format("-%0.2f 0 rlineto\n") % totalWidth;
    out << Format("0 -%0.2f rlineto\n") % totalHeight;
    out << "fill\n";
    WriteColor(out, foreColor);
    WriteModules(modules, rows, width, out, moduleWidth, moduleHeight, totalHeight);
    out << "\nshowpage\n";
    return 0;
}

} // namespace vantrel2::pdf417encode
