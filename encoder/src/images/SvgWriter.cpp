#include "images/TextSink.h"
#include "images/VectorWriters.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel2::pdf417encode {

namespace {

// A length of the picture as "%0.6g" followed by the unit.
std::string Length(double value, const char* unit) {
    return GeneralNumber(value, 6) + unit;
}

// The end of a rectangle from its y on: the same for every module of a row.
std::string RectTail(double y, double width, double height, const char* unit, int color) {
    // Only the 24 colour bits: an SVG colour has exactly six digits.
    char fill[16];
    std::snprintf(fill, sizeof fill, "%06x", static_cast<unsigned>(color & 0xFFFFFF));
    return Length(y, unit) + "\" width=\"" + Length(width, unit) + "\" height=\"" + Length(height, unit) +
           "\" style=\"fill:#" + fill + ";\" />\n";
}

// The start of a rectangle up to its y, appended to text: the same for every module of a column.
void AppendRectHead(std::string& text, double x, std::string_view unit) {
    text.append("<rect x=\"");
    AppendGeneralNumber(text, x, 6);
    text.append(unit).append("\" y=\"");
}

// The heads of the columns, each formatted when its column first has a dark module and kept for
// the rows below: a column with none costs nothing.
class ColumnHeads {
public:
    ColumnHeads(int width, float moduleWidth, const char* unit)
        : m_moduleWidth(moduleWidth), m_unit(unit), m_pieces(static_cast<size_t>(width)) {
        m_text.reserve(static_cast<size_t>(width) * 32); // about the length of a head
    }

    std::string_view operator[](int column) {
        Piece& piece = m_pieces[static_cast<size_t>(column)];
        if (piece.length == 0) {
            const size_t start = m_text.size();
            AppendRectHead(m_text, static_cast<float>(column) * m_moduleWidth, m_unit);
            piece = Piece{start, m_text.size() - start};
        }
        return std::string_view(m_text).substr(piece.start, piece.length);
    }

private:
    struct Piece {
        size_t start = 0;
        size_t length = 0; // 0: not formatted yet
    };
    float m_moduleWidth;
    std::string_view m_unit;
    std::vector<Piece> m_pieces;
    std::string m_text; // the formatted heads end to end
};

void WriteHeader(TextSink& sink, float totalWidth, float totalHeight, const char* unit) {
    sink.Append("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\" ?>\n");
    sink.Append("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \n");
    sink.Append("\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n");
    // The size as a stream writes a float by default (six significant digits, %g style).
    sink.Append("<svg width=\"" + Length(totalWidth, unit) + "\" height=\"" + Length(totalHeight, unit) +
                "\" version=\"1.1\" \n");
    sink.Append("xmlns=\"http://www.w3.org/2000/svg\">\n");
}

} // namespace

int WriteSvg(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
             float moduleHeight, const char* unit, int foreColor, int backColor) {
    if (!unit)
        unit = "";
    const float totalWidth = static_cast<float>(width) * moduleWidth;
    const float totalHeight = static_cast<float>(rows) * moduleHeight;
    TextSink sink(out);
    WriteHeader(sink, totalWidth, totalHeight, unit);
    std::string background;
    AppendRectHead(background, 0.0, unit);
    sink.Append(background);
    sink.Append(RectTail(0.0, totalWidth, totalHeight, unit, backColor));
    // Every rectangle is the head of its column and the tail of its row, each formatted once.
    ColumnHeads heads(width, moduleWidth, unit);
    for (int row = 0; row < rows; ++row) {
        const std::string tail =
            RectTail(static_cast<float>(row) * moduleHeight, moduleWidth, moduleHeight, unit, foreColor);
        for (int column = 0; column < width; ++column) {
            if (modules[row * width + column] & 1) {
                sink.Append(heads[column]);
                sink.Append(tail);
            }
        }
    }
    sink.Append("</svg>\n");
    sink.Finish();
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
