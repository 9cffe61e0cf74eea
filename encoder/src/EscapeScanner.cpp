// Tilde escapes, runs of plain bytes and Extended Channel Interpretations.
#include "EscapeScanner.h"

#include <string_view>

#include "EncodeOptions.h"
#include "MacroBlock.h"
#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {

namespace {

constexpr int kEciGeneralPurpose = 926;  // values 900 to 810899
constexpr int kEciCharacterSet = 927;    // values 0 to 899
constexpr int kEciUserDefined = 925;     // values 810900 to 811799
constexpr int kMaxEciValue = 811799;

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

bool AllDigits(const unsigned char* bytes, int size) {
    for (int i = 0; i < size; ++i)
        if (!IsDigit(bytes[i]))
            return false;
    return true;
}

int DecimalValue(const unsigned char* digits, int size) {
    int value = 0;
    for (int i = 0; i < size; ++i)
        value = value * 10 + (digits[i] - '0');
    return value;
}

// The state of one scan: the run being gathered and the codewords collected so far.
class Scanner {
public:
    Scanner(int* codewords, int& count) : m_codewords(codewords), m_count(count) {}

    bool Put(unsigned char byte) {
        if (m_runLength >= kMaxRunLength)
            return false;
        m_run[m_runLength++] = byte;
        return true;
    }

    bool Append(int codeword) {
        if (m_count + 1 > kCodewordSlots)
            return false;
        m_codewords[m_count++] = codeword;
        return true;
    }

    // Compacts the gathered run and appends its codewords. The compaction mode carries over from
    // run to run; but a decoder also carries the text sub-mode and a pending shift across an
    // Extended Channel Interpretation, while text compaction starts every stretch in alpha, so
    // after text that left the decoder elsewhere the next text begins with the latch 900, which
    // resets the decoder to alpha.
    int CutRun() {
        if (m_runLength == 0)
            return kStatusOk;
        SegmentEncoder encoder(m_run, m_runLength, false);
        m_runLength = 0;
        int mode = m_textLeftOpen ? 0 : m_mode;
        if (encoder.Encode(&mode) != 0)
            return kStatusCapacity;
        m_mode = mode;
        m_textLeftOpen = !encoder.segments.empty() && encoder.segments.back().kind == 'T' && encoder.textLeftOpen;
        if (encoder.count > kCodewordSlots - m_count)
            return kStatusCapacity;
        for (int i = 0; i < encoder.count; ++i)
            m_codewords[m_count++] = encoder.codewords[i];
        return kStatusOk;
    }

    // Appends the ECI codewords of `value` (0 to 811799).
    int AppendEci(int value) {
        bool fits;
        if (value < 900)
            fits = Append(kEciCharacterSet) && Append(value);
        else if (value <= 810899)
            fits = Append(kEciGeneralPurpose) && Append(value / 900 - 1) && Append(value % 900);
        else
            fits = Append(kEciUserDefined) && Append(value - 810900);
        return fits ? kStatusOk : kStatusCapacity;
    }

private:
    int* m_codewords;
    int& m_count;
    unsigned char m_run[kMaxRunLength];
    int m_runLength = 0;
    int m_mode = kLatchText;
    bool m_textLeftOpen = false;
};

}  // namespace

int ScanInput(const unsigned char* data, int length, int* codewords, int& count, int* macro, int& macroCount) {
    count = 1;
    macroCount = 0;
    Scanner scanner(codewords, count);
    int i = 0;
    while (i < length) {
        const unsigned char byte = data[i];
        if (byte == '~' && i + 1 < length) {
            const unsigned char c = data[i + 1];
            if (c >= '@' && c <= 'Z') {
                if (!scanner.Put(static_cast<unsigned char>(c - '@')))
                    return kStatusCapacity;
                i += 2;
                continue;
            }
            if (c == '~') {
                if (!scanner.Put('~'))
                    return kStatusCapacity;
                i += 2;
                continue;
            }
            if (c == '2') {
                const int status = scanner.CutRun();
                if (status != kStatusOk)
                    return status;
                // The block runs to the end of the input; nothing after "~2" is data.
                const std::string_view block(reinterpret_cast<const char*>(data + i), static_cast<size_t>(length - i));
                return EncodeMacroBlock(block, macro, &macroCount);
            }
            if (c == '7' && i + 7 < length && AllDigits(data + i + 2, 6)) {
                const int status = scanner.CutRun();
                if (status != kStatusOk)
                    return status;
                const int value = DecimalValue(data + i + 2, 6);
                if (value <= kMaxEciValue) {
                    if (scanner.AppendEci(value) != kStatusOk)
                        return kStatusCapacity;
                    i += 8;
                    continue;
                }
                // No interpretation has that number: the escape is plain bytes of the next run.
            } else if (c == 'd' && i + 4 < length && AllDigits(data + i + 2, 3)) {
                const int value = DecimalValue(data + i + 2, 3);
                if (value <= 255) {
                    if (!scanner.Put(static_cast<unsigned char>(value)))
                        return kStatusCapacity;
                    i += 5;
                    continue;
                }
            }
        }
        if (!scanner.Put(byte))
            return kStatusCapacity;
        ++i;
    }
    return scanner.CutRun();
}

}  // namespace vantrel2::pdf417encode
