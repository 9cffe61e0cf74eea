#include "RegistryText.h"

#include "ComText.h"

#include <algorithm>
#include <cstring>
#include <sstream>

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
int HexNumber(const std::string& text, size_t at, size_t digits) {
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

bool Unescape(const std::string& text, std::u16string& out) {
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
bool IsBlank(const std::string& text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            return false;
    }
    return true;
}

// The line of a key, whose escaped path is given, and the lines of its values.
void WriteKey(std::string& text, const Key& key, const std::string& path) {
    text += "K " + path + '\n';
    for (const auto& entry : key.values) {
        const Value& value = entry.second;
        text += "V " + (value.name.empty() ? std::string("@") : "=" + Escape(value.name)) + ' ' +
                std::to_string(value.type) + ' ';
        for (BYTE b : value.data) {
            text += kHexDigits[b >> 4];
            text += kHexDigits[b & 15];
        }
        text += '\n';
    }
}

// The key of a key line, created with the keys above it; null for a line that names no key
// this store could hold (too deep, a bad name or an unknown root).
Key* LoadKey(Key& root, const std::string& escapedPath) {
    KeyPath path;
    size_t start = 0;
    while (start <= escapedPath.size()) {
        if (path.size() > kRegistryMaxDepth)
            return nullptr;
        size_t end = escapedPath.find('\\', start);
        if (end == std::string::npos)
            end = escapedPath.size();
        std::u16string part;
        // A key name never holds a backslash (it separates keys) or a NUL (no call could name it);
        // a file that escapes one in is damaged there.
        if (end == start || !Unescape(escapedPath.substr(start, end - start), part) || part.empty() ||
            part.size() > kRegistryMaxKeyName ||
            part.find_first_of(std::u16string(u"\\\0", 2)) != std::u16string::npos)
            return nullptr;
        path.push_back(part);
        start = end + 1;
    }
    if (path.empty() || !IsRootName(path[0]))
        return nullptr;
    bool created = false;
    return root.Create(path, created);
}

// Adds the value of a value line to key; false for a line that does not parse.
bool LoadValue(Key& key, const std::string& text) {
    std::istringstream fields(text);
    std::string name, hex, rest;
    unsigned long type = 0;
    if (!(fields >> name >> type))
        return false;
    fields >> hex;
    Value value;
    if (name != "@") {
        if (name.empty() || name[0] != '=' || !Unescape(name.substr(1), value.name))
            return false;
    }
    if (fields >> rest || hex.size() % 2 != 0 || type > 0xFFFFFFFFul)
        return false;
    value.type = static_cast<DWORD>(type);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int byte = HexNumber(hex, i, 2);
        if (byte < 0)
            return false;
        value.data.push_back(static_cast<BYTE>(byte));
    }
    key.values[value.name] = value;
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

Reading ParseStoreText(const std::string& text, Key& root) {
    std::istringstream lines(text);
    std::string line;
    auto nextLine = [&] {
        if (!std::getline(lines, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    do {
        if (!nextLine())
            return Reading::Whole;
    } while (IsBlank(line, 0, line.size()));
    if (line != kFileHeader)
        return Reading::Unrecognised;
    Key* current = nullptr;
    bool damaged = false;
    while (nextLine()) {
        if (IsBlank(line, 0, line.size()))
            continue;
        if (line.compare(0, 2, "K ") == 0) {
            current = LoadKey(root, line.substr(2));
            damaged = damaged || current == nullptr;
        } else if (line.compare(0, 2, "V ") == 0 && current != nullptr) {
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
