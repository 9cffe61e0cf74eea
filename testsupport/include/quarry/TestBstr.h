// A BSTR owned by a test or a fuzz target, for the COM-style calls that take or hand back one.
#pragma once

#include <quarry/com/OleAutomation.h>

#include <string>

namespace quarry::testsupport {

// Holds one BSTR and frees it at the end; null until a text is given or a call fills out().
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const char16_t* text) : m_text(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_text; }
    // Frees the text held and hands out the place for a call to store a new one.
    BSTR* out() {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::u16string str() const {
        return m_text ? std::u16string(m_text, SysStringLen(m_text)) : std::u16string();
    }

private:
    BSTR m_text = nullptr;
};

} // namespace quarry::testsupport
