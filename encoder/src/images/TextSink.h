// Helpers of the text writers (SVG, EPS): a bounded output buffer and tables of text pieces
// formatted once per image.
#pragma once

#include "images/NumberText.h"

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel2::pdf417encode {

// Text for a stream, gathered in a buffer of fixed size: the stream gets whole buffers and one
// flush at the end instead of a write per line, and no picture is ever held whole in memory.
class TextSink {
public:
    explicit TextSink(std::ostream& out) : m_out(out) {}
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    void Append(std::string_view text) {
        if (text.size() > kSize - m_used)
            Drain();
        if (text.size() > kSize) {
            m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        std::memcpy(m_buffer + m_used, text.data(), text.size());
        m_used += text.size();
    }

    // Hands the rest to the stream and flushes it.
    void Finish() {
        Drain();
        m_out.flush();
    }

private:
    static constexpr std::size_t kSize = 64 * 1024;

    void Drain() {
        m_out.write(m_buffer, static_cast<std::streamsize>(m_used));
        m_used = 0;
    }

    std::ostream& m_out;
    char m_buffer[kSize];
    std::size_t m_used = 0;
};

// Numbers as printf writes them in the "C" locale ("%.*g" or "%.*f"), whatever the global
// locale.
inline std::string GeneralNumber(double value, int precision) {
    std::string text;
    AppendGeneralNumber(text, value, precision);
    return text;
}

inline std::string FixedNumber(double value, int precision) {
    std::string text;
    AppendFixedNumber(text, value, precision);
    return text;
}

// Pieces of text, one per column or row of a picture, kept end to end in one string.
class TextPieces {
public:
    void Add(std::string_view piece) {
        m_text += piece;
        m_ends.push_back(m_text.size());
    }
    std::string_view operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(start, m_ends[i] - start);
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

} // namespace vantrel2::pdf417encode
