// The Macro PDF417 control block (ISO/IEC 15438): segment index, file id, optional fields and
// the terminator of the last segment.
#include "MacroBlock.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/tokenizer.hpp>
#include <climits>

#include "EncodeOptions.h"
#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {

namespace {

constexpr int kBeginMacro = 928;
constexpr int kOptionalField = 923;
constexpr int kMacroTerminator = 922;
constexpr int kIndexDigits = 5;

// Tokens: 0 the escape, 1 segment index, 2 file id, 3 total, 4 optional fields.
constexpr int kTokensNeeded = 4;
constexpr int kTokensUsed = 5;

// An optional field: its two keys, its designator, its compaction and its fitted width (0: kept).
struct FieldInfo {
    const char* longKey;
    const char* shortKey;
    bool numeric;
    int width;
};

constexpr FieldInfo kFields[] = {
    {"filename", "fn", false, 0}, {"segmentcount", "sc", true, 5}, {"timestamp", "ts", true, 11},
    {"sender", "sd", false, 0},   {"addressee", "ad", false, 0},   {"filesize", "fs", true, 0},
    {"checksum", "cs", true, 5},
};
constexpr int kFieldCount = sizeof(kFields) / sizeof(kFields[0]);

using Tokenizer = boost::tokenizer<boost::char_separator<char>>;

bool AllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Decimal value of a digit string, held at INT_MAX when it is larger.
int DecimalValue(const std::string& digits) {
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// Compares a key with a field name, the letters A to Z matching their lower case and nothing else.
bool SameKey(const std::string& key, const char* name) {
    size_t i = 0;
    for (; i < key.size() && name[i] != '\0'; ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return i == key.size() && name[i] == '\0';
}

// Appends to the Macro array while it has room.
class MacroWriter {
public:
    MacroWriter(int* codewords, int* count) : m_codewords(codewords), m_count(count) {}

    bool Append(int codeword) {
        if (*m_count + 1 > kMaxCodewords)
            return false;
        m_codewords[(*m_count)++] = codeword;
        return true;
    }
    bool Append(const SegmentEncoder& encoder) {
        for (int i = 0; i < encoder.count; ++i)
            if (!Append(encoder.codewords[i]))
                return false;
        return true;
    }

private:
    int* m_codewords;
    int* m_count;
};

// Items "key:value" separated by '|'; a later item replaces an earlier one, also with nothing.
void ReadOptionalFields(const std::string& items, std::string (&values)[kFieldCount]) {
    Tokenizer tokens(items, boost::char_separator<char>("|", "", boost::drop_empty_tokens));
    for (const std::string& item : tokens) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = item.substr(0, colon);
        for (int field = 0; field < kFieldCount; ++field) {
            if (SameKey(key, kFields[field].longKey) || SameKey(key, kFields[field].shortKey)) {
                values[field] = item.substr(colon + 1);
                boost::algorithm::trim_if(values[field], boost::algorithm::is_any_of(" \t\n\v\f\r"));
                break;
            }
        }
    }
}

EncoderStatus AppendOptionalFields(const std::string& items, MacroWriter& writer) {
    std::string values[kFieldCount];
    ReadOptionalFields(items, values);
    for (int field = 0; field < kFieldCount; ++field)
        if (kFields[field].numeric && !AllDigits(values[field]))
            return kStatusMacroOptionalField;
    for (int field = 0; field < kFieldCount; ++field) {
        std::string& value = values[field];
        if (value.empty())
            continue;
        if (kFields[field].width > 0)
            FitToWidth(value, kFields[field].width);
        SegmentEncoder encoder(reinterpret_cast<const unsigned char*>(value.data()),
                               static_cast<int>(value.size()), true);
        if (kFields[field].numeric)
            encoder.CompactNumeric(0, encoder.length);
        else
            encoder.CompactText(0, encoder.length);
        if (encoder.overflow)
            return kStatusCapacity;
        if (!writer.Append(kOptionalField) || !writer.Append(field) || !writer.Append(encoder))
            return kStatusCapacity;
    }
    return kStatusOk;
}

} // namespace

void FitToWidth(std::string& text, int width) {
    const size_t wanted = width > 0 ? static_cast<size_t>(width) : 0;
    if (text.size() > wanted)
        text.resize(wanted);
    else if (text.size() < wanted)
        text.insert(0, wanted - text.size(), '0');
}

EncoderStatus EncodeMacroBlock(std::string_view block, int* codewords, int* count) {
    const size_t nul = block.find('\0');
    const std::string text(block.substr(0, nul));
    Tokenizer tokenizer(text, boost::char_separator<char>("[]", "", boost::drop_empty_tokens));
    std::string tokens[kTokensUsed];
    int tokenCount = 0;
    for (auto it = tokenizer.begin(); it != tokenizer.end() && tokenCount < kTokensUsed; ++it)
        tokens[tokenCount++] = *it;
    if (tokenCount < kTokensNeeded)
        return kStatusMacroMissingFields;
    std::string& index = tokens[1];
    const std::string& fileId = tokens[2];
    const std::string& total = tokens[3];
    if (!AllDigits(index))
        return kStatusMacroSegCount;
    if (!AllDigits(total))
        return kStatusMacroTotal;

    MacroWriter writer(codewords, count);
    if (!writer.Append(kBeginMacro))
        return kStatusCapacity;

    FitToWidth(index, kIndexDigits);
    SegmentEncoder indexEncoder(reinterpret_cast<const unsigned char*>(index.data()), kIndexDigits, true);
    indexEncoder.CompactNumeric(0, kIndexDigits);
    if (!writer.Append(indexEncoder))
        return kStatusCapacity;

    // The file id is segmented like data, starting from text compaction with no latch.
    SegmentEncoder idEncoder(reinterpret_cast<const unsigned char*>(fileId.data()),
                             static_cast<int>(fileId.size()), false);
    int mode = kLatchText;
    if (idEncoder.Encode(&mode) != kStatusOk || !writer.Append(idEncoder))
        return kStatusCapacity;

    if (tokenCount >= kTokensUsed) {
        const EncoderStatus status = AppendOptionalFields(tokens[4], writer);
        if (status != kStatusOk)
            return status;
    }

    const int indexValue = DecimalValue(index);
    const int totalValue = DecimalValue(total);
    if (indexValue >= totalValue)
        return kStatusMacroTotal;
    // Segment indexes count from 0: the last segment of `total` carries the terminator.
    if (totalValue - 1 == indexValue && !writer.Append(kMacroTerminator))
        return kStatusCapacity;
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
