#include "RegistryText.h"

#include "ComText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace quarry::com::registry {
namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

void EscapeUtf8(const std::string& bytes, std::string& out) {
    for (unsigned char c : bytes) {
        if (c <= 0x20 || c == '%' || c >= 0x7F) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string Escape(const std::u16string& text) {
    std::string out;
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsSurrogate(text[i]))
            continue;
        if (text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        EscapeUtf8(ToUtf8(text.substr(runStart, i - runStart)), out);
        out += "%u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHexDigits[(text[i] >> shift) & 15];
        runStart = i + 1;
    }
    EscapeUtf8(ToUtf8(text.substr(runStart)), out);
    return out;
}

// The hex number of text[at, at + digits); -1 when one of them is no hex digit or missing.
int HexNumber(std::string_view text, size_t at, size_t digits) {
    if (text.size() < at + digits)
        return -1;
    int number = 0;
    for (size_t i = at; i < at + digits; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        number = number * 16 + digit;
    }
    return number;
}

// Appends the UTF-16 form of bytes to out; false when they are no UTF-8. The store never writes
// such a name, and read with U+FFFD in place of the bad bytes, two names would become one.
bool AppendUtf8(const std::string& bytes, std::u16string& out) {
    const std::u16string decoded = FromUtf8(bytes);
    if (ToUtf8(decoded) != bytes)
        return false;
    out += decoded;
    return true;
}

bool Unescape(std::string_view text, std::u16string& out) {
    out.clear();
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == 'u') {
            const int unit = HexNumber(text, i + 2, 4);
            if (unit < 0 || !IsSurrogate(static_cast<char16_t>(unit)))
                return false;
            if (!AppendUtf8(bytes, out))
                return false;
            bytes.clear();
            out += static_cast<char16_t>(unit);
            i += 5;
        } else {
            const int byte = HexNumber(text, i + 1, 2);
            if (byte < 0)
                return false;
            bytes += static_cast<char>(byte);
            i += 2;
        }
    }
    return AppendUtf8(bytes, out);
}

// Whether text[begin, end) holds nothing but spaces, tabs and carriage returns.
bool IsBlank(std::string_view text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            return false;
    }
    return true;
}

bool IsBlank(std::string_view text) {
    return IsBlank(text, 0, text.size());
}

// The fields of a line, separated by white space as a stream's >> separates them.
class Fields {
public:
    explicit Fields(std::string_view line) : m_line(line) {}

    // The next field; false at the line's end.
    bool Next(std::string_view& field) {
        auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (m_at < m_line.size() && isSpace(m_line[m_at]))
            ++m_at;
        const size_t start = m_at;
        while (m_at < m_line.size() && !isSpace(m_line[m_at]))
            ++m_at;
        field = m_line.substr(start, m_at - start);
        return !field.empty();
    }

private:
    std::string_view m_line;
    size_t m_at = 0;
};

// The line of a key, whose escaped path is given, and the lines of its values.
void WriteKey(std::string& text, const Key& key, const std::string& path) {
    text += "K " + path + '\n';
    for (const auto& entry : key.values) {
        const Value& value = entry.second;
        text += "V " + (value.name.empty() ? std::string("@") : "=" + Escape(value.name)) + ' ' +
                std::to_string(value.type) + ' ';
        size_t at = text.size();
        text.resize(at + 2 * value.data.size());
        for (BYTE b : value.data) {
            text[at++] = kHexDigits[b >> 4];
            text[at++] = kHexDigits[b & 15];
        }
        text += '\n';
    }
}

// The key of a key line, created with the keys above it; null for a line that names no key
// this store could hold (too deep, a bad name or an unknown root).
Key* LoadKey(Key& root, std::string_view escapedPath) {
    KeyPath path;
    size_t start = 0;
    while (start <= escapedPath.size()) {
        if (path.size() > kRegistryMaxDepth)
            return nullptr;
        size_t end = escapedPath.find('\\', start);
        if (end == std::string_view::npos)
            end = escapedPath.size();
        std::u16string part;
        // A key name never holds a backslash (it separates keys) or a NUL (no call could name it);
        // a file that escapes one in is damaged there.
        if (end == start || !Unescape(escapedPath.substr(start, end - start), part) || part.empty() ||
            part.size() > kRegistryMaxKeyName ||
            part.find_first_of(std::u16string(u"\\\0", 2)) != std::u16string::npos)
            return nullptr;
        path.push_back(std::move(part));
        start = end + 1;
    }
    if (path.empty() || !IsRootName(path[0]))
        return nullptr;
    bool created = false;
    return root.Create(path, created);
}

// Adds the value of a value line (its name, its type in decimal and its data in hex) to key;
// false for a line that does not parse.
bool LoadValue(Key& key, std::string_view text) {
    Fields fields(text);
    std::string_view name, typeText, hex, rest;
    if (!fields.Next(name) || !fields.Next(typeText))
        return false;
    fields.Next(hex);
    Value value;
    if (name != "@") {
        if (name[0] != '=' || !Unescape(name.substr(1), value.name))
            return false;
    }
    unsigned long type = 0;
    const char* typeEnd = typeText.data() + typeText.size();
    const auto parsed = std::from_chars(typeText.data() + (typeText[0] == '+' ? 1 : 0), typeEnd, type);
    if (parsed.ec != std::errc() || parsed.ptr != typeEnd || type > 0xFFFFFFFFul || fields.Next(rest) ||
        hex.size() % 2 != 0)
        return false;
    value.type = static_cast<DWORD>(type);
    value.data.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int byte = HexNumber(hex, i, 2);
        if (byte < 0)
            return false;
        value.data.push_back(static_cast<BYTE>(byte));
    }
    Value& slot = key.values[value.name];
    slot = std::move(value);
    return true;
}

} // namespace

// The tree is walked with a list of its own, so that no depth of keys deepens the stack. The text
// is built in a string, not a stream: a stream that runs out of memory stops short without a word,
// where the string throws.
std::string StoreText(const Key& root) {
    struct Pending {
        const Key* key;
        std::string path;
    };
    std::vector<Pending> pending;
    auto pushChildren = [&pending](const Key& key, const std::string& prefix) {
        for (auto child = key.children.rbegin(); child != key.children.rend(); ++child)
            pending.push_back({child->second.get(), prefix + Escape(child->second->name)});
    };
    std::string text = kFileHeader;
    text += '\n';
    pushChildren(root, std::string());
    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        WriteKey(text, *next.key, next.path);
        pushChildren(*next.key, next.path + "\\");
    }
    return text;
}

// The lines are taken from the text in place, not through a stream: a stream that runs out of
// memory ends as if the text had ended, and a tree read in part would pass for the whole store.
// Here memory running out throws, and the caller drops what was read.
Reading ParseStoreText(const std::string& text, Key& root) {
    size_t next = 0;
    std::string_view line;
    auto nextLine = [&] {
        if (next >= text.size())
            return false;
        size_t end = text.find('\n', next);
        if (end == std::string::npos)
            end = text.size();
        line = std::string_view(text).substr(next, end - next);
        next = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    };
    do {
        if (!nextLine())
            return Reading::Whole;
    } while (IsBlank(line));
    if (line != kFileHeader)
        return Reading::Unrecognised;
    Key* current = nullptr;
    bool damaged = false;
    while (nextLine()) {
        if (IsBlank(line))
            continue;
        if (line.substr(0, 2) == "K ") {
            current = LoadKey(root, line.substr(2));
            damaged = damaged || current == nullptr;
        } else if (line.substr(0, 2) == "V " && current != nullptr) {
            damaged = !LoadValue(*current, line.substr(2)) || damaged;
        } else {
            current = nullptr;
            damaged = true;
        }
    }
    return damaged ? Reading::Damaged : Reading::Whole;
}

HeaderLine LookForHeader(std::string& text, bool wholeFile) {
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos && IsBlank(text, start, end);
         end = text.find('\n', start))
        start = end + 1;
    text.erase(0, start);
    const size_t headerLength = std::strlen(kFileHeader);
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos && IsBlank(text, 0, text.size())) {
        if (wholeFile)
            return HeaderLine::Found; // only blank lines: an empty store
        // One blank character tells as much as many: no header begins this line.
        text.erase(0, text.size() > 1 ? text.size() - 1 : 0);
        return HeaderLine::Unknown;
    }
    if (lineEnd == std::string::npos && !wholeFile && text.size() <= headerLength + 1)
        return HeaderLine::Unknown;
    // The header with a CR at most: a longer line is no header, whatever follows.
    std::string line = text.substr(0, std::min(lineEnd, headerLength + 2));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line == kFileHeader ? HeaderLine::Found : HeaderLine::Absent;
}

} // namespace quarry::com::registry
