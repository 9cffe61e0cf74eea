// Tilde escapes, runs of plain bytes and Extended Channel Interpretations.
#include "EscapeScanner.h"

#include <string_view>

#include "EncodeOptions.h"
#include "MacroBlock.h"
#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {

namespace {

constexpr int kEciGeneralPurpose = 926; // values 900 to 810899
constexpr int kEciCharacterSet = 927;   // values 0 to 899
constexpr int kEciUserDefined = 925;    // values 810900 to 811799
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
        if (m_count + 1 > kMaxCodewords)
            return false;
        m_codewords[m_count++] = codeword;
        return true;
    }

    // Compacts the gathered run and appends its codewords. The compaction mode carries over from
    // run to run, except where a decoder could not tell how to read on (see CloseBeforeEci).
    EncoderStatus CutRun() {
        if (m_runLength == 0)
            return kStatusOk;
        SegmentEncoder encoder(m_run, m_runLength, false);
        m_runLength = 0;
        int mode = m_latchNextRun ? 0 : m_mode;
        m_latchNextRun = false;
        if (encoder.Encode(&mode) != kStatusOk)
            return kStatusCapacity;
        m_mode = mode;
        const Segment& last = encoder.segments.back();
        m_textLeftOpen = last.kind == 'T' && encoder.textLeftOpen;
        m_byteTail = mode == kLatchByte ? (last.end - last.start) % 6 : 0;
        if (encoder.count > kMaxCodewords - m_count)
            return kStatusCapacity;
        for (int i = 0; i < encoder.count; ++i)
            m_codewords[m_count++] = encoder.codewords[i];
        return kStatusOk;
    }

    // Called after the cut at an ECI escape, whether or not its value makes an ECI.
    // A decoder carries the text sub-mode and a pending shift (the pad value 29) across the cut,
    // while text compaction starts every stretch in alpha: after text that left the decoder
    // elsewhere, the next run begins with the latch 900, which resets the decoder to alpha.
    // In byte compaction 901 the last one to five bytes of a stretch go one to a codeword, and a
    // decoder tells them from a group of five codewords only by the end of the stretch: a stretch
    // that ends in five single bytes is closed with the latch 901 before the ECI, and after a
    // shorter tail the next run latches anew.
    EncoderStatus CloseBeforeEci(bool eciFollows) {
        if (eciFollows && m_byteTail == 5) {
            if (!Append(kLatchByte))
                return kStatusCapacity;
        } else if (eciFollows && m_byteTail > 0) {
            m_latchNextRun = true;
        }
        if (m_textLeftOpen)
            m_latchNextRun = true;
        m_byteTail = 0;
        m_textLeftOpen = false;
        return kStatusOk;
    }

    // Appends the ECI codewords of `value` (0 to 811799).
    EncoderStatus AppendEci(int value) {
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
    bool m_textLeftOpen = false; // the last run ended in text that left the decoder outside alpha
    int m_byteTail = 0;          // single bytes that end the last run in byte compaction 901
    bool m_latchNextRun = false;
};

} // namespace

EncoderStatus ScanInput(const unsigned char* data, int length, int* codewords, int& count, int* macro,
                        int& macroCount) {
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
                const EncoderStatus status = scanner.CutRun();
                if (status != kStatusOk)
                    return status;
                // The block runs to the end of the input; nothing after "~2" is data.
                const std::string_view block(reinterpret_cast<const char*>(data + i),
                                             static_cast<size_t>(length - i));
                return EncodeMacroBlock(block, macro, &macroCount);
            }
            if (c == '7' && i + 7 < length && AllDigits(data + i + 2, 6)) {
                const int value = DecimalValue(data + i + 2, 6);
                EncoderStatus status = scanner.CutRun();
                if (status == kStatusOk)
                    status = scanner.CloseBeforeEci(value <= kMaxEciValue);
                if (status != kStatusOk)
                    return status;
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

} // namespace vantrel2::pdf417encode
