// The registrar: parses a registry script completely, then registers or removes what it says.
#include "ComText.h"
#include "RegistryBatch.h"
#include "RegistryHelpers.h"
#include "quarry/com/Registrar.h"

#include <memory>
#include <string>
#include <vector>

namespace quarry::com {
namespace {

// What a key's default value or a named value will be written as: present stays false when the
// script gave no value, so RegisterKey writes no default value, and data holds the exact bytes
// passed to RegSetValueExW together with type.
struct ScriptValue {
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct NamedValue {
    std::u16string name;
    ScriptValue value;
};

// On register, ForceRemove deletes the key's whole tree and then recreates it, and Delete deletes
// the tree and writes nothing. On unregister, ForceRemove deletes the whole tree, Delete skips the
// key, and NoRemove keeps the key itself while its listed values and children are still removed.
enum class KeyFlag { None, NoRemove, ForceRemove, Delete };

// Values and children keep script order, and RegisterKey and UnregisterKey visit them in that
// order.
struct ScriptKey {
    KeyFlag flag = KeyFlag::None;
    std::u16string name;
    ScriptValue defaultValue;
    std::vector<NamedValue> values;
    std::vector<ScriptKey> children;
};

struct ScriptRoot {
    HKEY root = nullptr;
    std::vector<ScriptKey> keys;
};

// End is the default kind, so a token the lexer never fills in (only whitespace left) reads as the
// end of the script. quoted lets a keyword written in quotes serve as a plain name.
struct Token {
    enum class Kind { End, Word, Open, Close, Equal } kind = Kind::End;
    std::u16string text;
    bool quoted = false;
};

using Replacements = std::vector<std::pair<std::u16string, std::u16string>>;

// 0xFEFF counts as whitespace, so a byte-order mark in front of the script is skipped.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF;
}

// Keeps references to the script and the replacement list, so both must outlive the lexer; Run
// keeps them alive for the whole parse.
class Lexer {
public:
    Lexer(const std::u16string& text, const Replacements& replacements)
        : m_text(text), m_replacements(replacements) {}

    // False on a lexical error (unterminated quote, unknown replacement).
    bool Next(Token& token) {
        // Reset first, so that when only whitespace is left the caller gets an End token and true.
        token = Token();
        while (m_position < m_text.size() && IsSpace(m_text[m_position]))
            ++m_position;
        if (m_position >= m_text.size())
            return true;
        const char16_t c = m_text[m_position];
        if (c == u'}') {
            ++m_position;
            token.kind = Token::Kind::Close;
            return true;
        }
        // A brace opens a block only when whitespace or the end of the script follows it.
        // Otherwise it starts a word, so braced text written as a key name stays one word.
        if (c == u'{' && (m_position + 1 >= m_text.size() || IsSpace(m_text[m_position + 1]))) {
            ++m_position;
            token.kind = Token::Kind::Open;
            return true;
        }
        if (c == u'=') {
            ++m_position;
            token.kind = Token::Kind::Equal;
            return true;
        }
        // An unquoted word ends only at whitespace or '='. A '}' written right after a word with
        // no space between them becomes part of that word.
        token.kind = Token::Kind::Word;
        if (c == u'\'') {
            token.quoted = true;
            ++m_position;
            while (true) {
                if (m_position >= m_text.size())
                    return false;
                const char16_t d = m_text[m_position];
                if (d == u'\'') {
                    // A doubled quote inside quotes stands for one quote: 'it''s' lexes as it's.
                    if (m_position + 1 < m_text.size() && m_text[m_position + 1] == u'\'') {
                        token.text += u'\'';
                        m_position += 2;
                        continue;
                    }
                    ++m_position;
                    return true;
                }
                // %NAME% is replaced inside quotes too, and quotes in the replacement text do not
                // end the word.
                if (!Append(token.text))
                    return false;
            }
        }
        while (m_position < m_text.size() && !IsSpace(m_text[m_position]) && m_text[m_position] != u'=')
            if (!Append(token.text))
                return false;
        return true;
    }

private:
    // Appends the character at the position, or the replacement a %NAME% stands for.
    bool Append(std::u16string& out) {
        const char16_t c = m_text[m_position];
        if (c != u'%') {
            out += c;
            ++m_position;
            return true;
        }
        // For "%MODULE%", name is MODULE and the position moves past the second '%'. "%%" gives an
        // empty name and so one literal '%'.
        const size_t end = m_text.find(u'%', m_position + 1);
        if (end == std::u16string::npos)
            return false;
        const std::u16string name = m_text.substr(m_position + 1, end - m_position - 1);
        m_position = end + 1;
        if (name.empty()) {
            out += u'%';
            return true;
        }
        // The first name that matches without regard to case wins. Its text is appended as it
        // stands and is not scanned again for '%'.
        for (const auto& replacement : m_replacements) {
            if (EqualNoCase(replacement.first, name)) {
                out += replacement.second;
                return true;
            }
        }
        // An unknown name is a lexical error, so the whole parse fails and Run returns
        // DISP_E_EXCEPTION.
        return false;
    }

    const std::u16string& m_text;
    const Replacements& m_replacements;
    size_t m_position = 0;
};

bool IsKeyword(const Token& token, const char16_t* word) {
    return token.kind == Token::Kind::Word && !token.quoted && EqualNoCase(token.text, word);
}

class Parser {
public:
    Parser(const std::u16string& text, const Replacements& replacements) : m_lexer(text, replacements) {}

    // Each root must be an unquoted hive name, short or long form, followed by an opening brace.
    // Any number of roots may follow one another until End.
    bool Parse(std::vector<ScriptRoot>& roots) {
        if (!Advance())
            return false;
        while (m_token.kind != Token::Kind::End) {
            ScriptRoot root;
            if (m_token.kind != Token::Kind::Word || m_token.quoted)
                return false;
            if (IsKeyword(m_token, u"HKCR") || IsKeyword(m_token, u"HKEY_CLASSES_ROOT"))
                root.root = HKEY_CLASSES_ROOT;
            else if (IsKeyword(m_token, u"HKCU") || IsKeyword(m_token, u"HKEY_CURRENT_USER"))
                root.root = HKEY_CURRENT_USER;
            else if (IsKeyword(m_token, u"HKLM") || IsKeyword(m_token, u"HKEY_LOCAL_MACHINE"))
                root.root = HKEY_LOCAL_MACHINE;
            else
                return false;
            // Advance is false on a lexical error. ParseKeys also consumes the closing brace and
            // reads the next token, so the loop sees the next root or End.
            if (!Advance() || m_token.kind != Token::Kind::Open || !Advance() || !ParseKeys(root.keys, 0))
                return false;
            roots.push_back(std::move(root));
        }
        return true;
    }

private:
    // Top-level keys are parsed at depth 0 and each block adds one, and ParseOneKey refuses depths
    // above 32. Nesting is therefore capped at 33 levels, which bounds the recursion.
    static constexpr int kMaxDepth = 32;

    bool Advance() { return m_lexer.Next(m_token); }

    // Keys up to and including the closing brace.
    bool ParseKeys(std::vector<ScriptKey>& keys, int depth) {
        // "val" is refused at the top level because named values belong only inside a key's block.
        // An End before the closing brace fails in ParseOneKey, since End is not a Word.
        while (m_token.kind != Token::Kind::Close) {
            if (IsKeyword(m_token, u"val") || !ParseOneKey(keys, depth))
                return false;
        }
        return Advance();
    }

    // A key's block: named values and subkeys, up to and including the closing brace.
    bool ParseBlock(ScriptKey& key, int depth) {
        while (m_token.kind != Token::Kind::Close) {
            // val name = type 'data'. The name may be quoted, so a quoted empty name '' names the
            // key's default value.
            if (IsKeyword(m_token, u"val")) {
                NamedValue value;
                if (!Advance() || m_token.kind != Token::Kind::Word)
                    return false;
                value.name = m_token.text;
                if (!Advance() || m_token.kind != Token::Kind::Equal || !Advance() ||
                    !ParseValue(value.value))
                    return false;
                key.values.push_back(std::move(value));
                continue;
            }
            if (!ParseOneKey(key.children, depth))
                return false;
        }
        return Advance();
    }

    // One subkey (the same grammar as ParseKeys, for a single entry).
    bool ParseOneKey(std::vector<ScriptKey>& keys, int depth) {
        // Depth is checked before anything is consumed, so a block nested too deeply fails at its
        // first key.
        if (depth > kMaxDepth || m_token.kind != Token::Kind::Word)
            return false;
        ScriptKey key;
        // The flag keywords are optional and must be unquoted. A key literally named NoRemove must
        // therefore be written 'NoRemove'.
        if (IsKeyword(m_token, u"NoRemove"))
            key.flag = KeyFlag::NoRemove;
        else if (IsKeyword(m_token, u"ForceRemove"))
            key.flag = KeyFlag::ForceRemove;
        else if (IsKeyword(m_token, u"Delete"))
            key.flag = KeyFlag::Delete;
        if (key.flag != KeyFlag::None && !Advance())
            return false;
        // A name must be a single path component: not empty, no backslash, and no longer than
        // kRegistryMaxKeyName. Paths are built only by Join.
        if (m_token.kind != Token::Kind::Word || m_token.text.empty() ||
            m_token.text.size() > kRegistryMaxKeyName || m_token.text.find(u'\\') != std::u16string::npos)
            return false;
        key.name = m_token.text;
        if (!Advance())
            return false;
        // An optional "= type data" default value comes first, then an optional block; the other
        // order does not parse.
        if (m_token.kind == Token::Kind::Equal && (!Advance() || !ParseValue(key.defaultValue)))
            return false;
        if (m_token.kind == Token::Kind::Open && (!Advance() || !ParseBlock(key, depth + 1)))
            return false;
        keys.push_back(std::move(key));
        return true;
    }

    // type 'data' (the position is on the type letter).
    bool ParseValue(ScriptValue& value) {
        // The type letter must be unquoted. The data may be quoted or not, and it is taken after
        // replacements.
        if (m_token.kind != Token::Kind::Word || m_token.quoted)
            return false;
        const std::u16string type = m_token.text;
        if (!Advance() || m_token.kind != Token::Kind::Word)
            return false;
        const std::u16string data = m_token.text;
        value.present = true;
        // Strings are stored as UTF-16 with their terminator, so 'ab' becomes 6 bytes.
        if (EqualNoCase(type, u"s") || EqualNoCase(type, u"e")) {
            value.type = EqualNoCase(type, u"s") ? REG_SZ : REG_EXPAND_SZ;
            value.data.assign(reinterpret_cast<const BYTE*>(data.c_str()),
                              reinterpret_cast<const BYTE*>(data.c_str() + data.size() + 1));
        } else if (EqualNoCase(type, u"d")) {
            DWORD number = 0;
            if (!ParseDword(data, number))
                return false;
            value.type = REG_DWORD;
            // The 4 bytes of number are copied as they lie in memory.
            value.data.assign(reinterpret_cast<const BYTE*>(&number),
                              reinterpret_cast<const BYTE*>(&number) + 4);
        } else if (EqualNoCase(type, u"b")) {
            // Two hex digits make each byte: '12' becomes one byte of 1*16+2 = 18. An odd count of
            // digits is refused.
            if (data.size() % 2 != 0)
                return false;
            value.type = REG_BINARY;
            for (size_t i = 0; i < data.size(); i += 2) {
                const int high = HexDigitValue(data[i]);
                const int low = HexDigitValue(data[i + 1]);
                if (high < 0 || low < 0)
                    return false;
                value.data.push_back(static_cast<BYTE>(high * 16 + low));
            }
        } else {
            return false;
        }
        return Advance();
    }

    // Reads decimal, or hex after a 0x prefix: "0x10" gives 16 and "10" gives 10. Empty text and
    // digits at or above the base are refused. The limit is checked after each digit, so the
    // 64-bit total never overflows: "4294967296" fails on its last digit.
    static bool ParseDword(const std::u16string& text, DWORD& number) {
        uint64_t value = 0;
        size_t start = 0;
        int base = 10;
        // Text must be longer than 2 characters for 0x to count as a prefix, so "0x" alone is
        // parsed as decimal text.
        if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
            start = 2, base = 16;
        if (start >= text.size())
            return false;
        for (size_t i = start; i < text.size(); ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0 || digit >= base)
                return false;
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            if (value > 0xFFFFFFFFull)
                return false;
        }
        number = static_cast<DWORD>(value);
        return true;
    }

    Lexer m_lexer;
    Token m_token;
};

HRESULT FromStatus(LONG status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// Top-level keys have an empty parent, so their path is just their own name.
std::u16string Join(const std::u16string& parent, const std::u16string& name) {
    return parent.empty() ? name : parent + u"\\" + name;
}

// Opens, creating if needed, the key at path for each value and closes it before returning,
// whether the write succeeds or not.
HRESULT WriteValue(HKEY root, const std::u16string& path, const std::u16string& name,
                   const ScriptValue& value) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return FromStatus(status);
    status = RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(),
                            static_cast<DWORD>(value.data.size()));
    RegCloseKey(key);
    return FromStatus(status);
}

// The key is created, then its default value, named values and children are written in that order.
// Everything stops at the first failure, and whatever was already written stays.
HRESULT RegisterKey(HKEY root, const std::u16string& parent, const ScriptKey& key) {
    const std::u16string path = Join(parent, key.name);
    if (key.flag == KeyFlag::Delete || key.flag == KeyFlag::ForceRemove) {
        const LONG status = RegistryDeleteTree(root, path);
        // A tree that is not there is fine: ERROR_FILE_NOT_FOUND counts as success.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return FromStatus(status);
        if (key.flag == KeyFlag::Delete)
            return S_OK;
    }
    HRESULT hr = FromStatus(RegistryCreateKey(root, path));
    if (SUCCEEDED(hr) && key.defaultValue.present)
        hr = WriteValue(root, path, u"", key.defaultValue);
    for (size_t i = 0; SUCCEEDED(hr) && i < key.values.size(); ++i)
        hr = WriteValue(root, path, key.values[i].name, key.values[i].value);
    for (size_t i = 0; SUCCEEDED(hr) && i < key.children.size(); ++i)
        hr = RegisterKey(root, path, key.children[i]);
    return hr;
}

// Removes what the script lists, working depth-first, and leaves alone anything the script does
// not name unless ForceRemove covers it.
HRESULT UnregisterKey(HKEY root, const std::u16string& parent, const ScriptKey& key) {
    const std::u16string path = Join(parent, key.name);
    if (key.flag == KeyFlag::Delete)
        return S_OK;
    // A key that is absent counts as removed, and its children are not visited.
    if (!RegistryKeyExists(root, path))
        return S_OK;
    if (key.flag == KeyFlag::ForceRemove)
        return FromStatus(RegistryDeleteTree(root, path));
    // Children go first, so their removal can empty this key before the subkey check below.
    for (const auto& child : key.children) {
        const HRESULT hr = UnregisterKey(root, path, child);
        if (FAILED(hr))
            return hr;
    }
    for (const auto& value : key.values) {
        const LONG status = RegistryDeleteValue(root, path, value.name);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return FromStatus(status);
    }
    // The key stays if it is NoRemove or if any subkey remains, such as one the script does not
    // list or a NoRemove child.
    if (key.flag == KeyFlag::NoRemove || !RegistrySubKeys(root, path).empty())
        return S_OK;
    // No subkeys are left here, so the tree deletion removes just this key, together with any
    // values the script did not list.
    return FromStatus(RegistryDeleteTree(root, path));
}

} // namespace
} // namespace quarry::com

using namespace quarry::com;

// Names are compared without regard to case. Adding a name that already exists overwrites its text
// instead of adding a second entry, and the change affects only later Run calls.
HRESULT Registrar::AddReplacement(const OLECHAR* key, const OLECHAR* item) {
    if (key == nullptr || item == nullptr)
        return E_INVALIDARG;
    try {
        const std::u16string name = ToU16(key);
        for (auto& replacement : m_replacements) {
            if (EqualNoCase(replacement.first, name)) {
                replacement.second = ToU16(item);
                return S_OK;
            }
        }
        m_replacements.emplace_back(name, ToU16(item));
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Registrar::ClearReplacements() {
    m_replacements.clear();
    return S_OK;
}

// Any exception from the conversion or from parsing and running, such as a failed allocation,
// comes back as E_OUTOFMEMORY.
HRESULT Registrar::StringRegister(const OLECHAR* script) {
    if (script == nullptr)
        return E_INVALIDARG;
    try {
        return Run(ToU16(script), true);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Registrar::StringUnregister(const OLECHAR* script) {
    if (script == nullptr)
        return E_INVALIDARG;
    try {
        return Run(ToU16(script), false);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Same as the wide overload, after converting from UTF-8.
HRESULT Registrar::StringRegister(const char* utf8Script) {
    if (utf8Script == nullptr)
        return E_INVALIDARG;
    try {
        return Run(FromUtf8(utf8Script), true);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Registrar::StringUnregister(const char* utf8Script) {
    if (utf8Script == nullptr)
        return E_INVALIDARG;
    try {
        return Run(FromUtf8(utf8Script), false);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The whole script is parsed before the registry is touched, so a syntax error, an unknown
// replacement or an over-deep nesting changes nothing.
HRESULT Registrar::Run(const std::u16string& script, bool doRegister) {
    std::vector<ScriptRoot> roots;
    Parser parser(script, m_replacements);
    if (!parser.Parse(roots))
        return DISP_E_EXCEPTION;
    RegistryBatch batch;
    for (const auto& root : roots) {
        for (const auto& key : root.keys) {
            const HRESULT hr =
                doRegister ? RegisterKey(root.root, u"", key) : UnregisterKey(root.root, u"", key);
            // The first failing key stops the run, and keys already written are not rolled back.
            // Finish is still called, but its status is dropped so that the key's HRESULT is
            // returned.
            if (FAILED(hr)) {
                batch.Finish();
                return hr;
            }
        }
    }
    // With every key done, the result is whatever Finish reports.
    return FromStatus(batch.Finish());
}
