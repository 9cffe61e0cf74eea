#include "images/VectorWriters.h"

#include <boost/format.hpp>

#include <locale>
#include <sstream>
#include <string>

namespace vantrel2::pdf417encode {

namespace {

const char kRectFormat[] =
    "<rect x=\"%0.6g%s\" y=\"%0.6g%s\" width=\"%0.6g%s\" height=\"%0.6g%s\" style=\"fill:#%06x;\" />";

void WriteLine(std::ostream& out, const std::string& line) {
    out << line << '\n';
    out.flush();
}

// rect is parsed once per image and reused: feeding it again after str() starts a new line.
void WriteRect(std::ostream& out, boost::format& rect, double x, double y, double width, double height,
               const char* unit, int color) {
    // Only the 24 colour bits: an SVG colour has exactly six digits.
    WriteLine(out, (rect % x % unit % y % unit % width % unit % height % unit % (color & 0xFFFFFF)).str());
}

} // namespace

int WriteSvg(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
             float moduleHeight, const char* unit, int foreColor, int backColor) {
    if (!unit)
        unit = "";
    const float totalWidth = static_cast<float>(width) * moduleWidth;
    const float totalHeight = static_cast<float>(rows) * moduleHeight;
    WriteLine(out, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>");
    WriteLine(out, "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" ");
    WriteLine(out, "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">");
    // The size as a stream writes a float by default (six significant digits, %g style).
    std::ostringstream size;
    size.imbue(std::locale::classic());
    size << "<svg width=\"" << totalWidth << unit << "\" height=\"" << totalHeight << unit
         << "\" version=\"1.1\" ";
    WriteLine(out, size.str());
    WriteLine(out, "xmlns=\"http://www.w3.org/2000/svg\">");
    boost::format rect(kRectFormat, std::locale::classic());
    WriteRect(out, rect, 0.0, 0.0, totalWidth, totalHeight, unit, backColor);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < width; ++column)
            if (modules[row * width + column] & 1)
                WriteRect(out, rect, static_cast<float>(column) * moduleWidth,
                          static_cast<float>(row) * moduleHeight, moduleWidth, moduleHeight, unit, foreColor);
    WriteLine(out, "</svg>");
    return 0;
}

} // namespace vantrel2::pdf417encode
