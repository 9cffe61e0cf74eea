#include <quarry/lengthunits/ClassicNumbers.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// One "C" locale object for the life of the process; null only when the C library refuses it.
locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// Switches the calling thread to the "C" locale while it lives; other threads keep theirs.
class ClassicScope {
public:
    ClassicScope() : m_previous(ClassicLocale() != nullptr ? uselocale(ClassicLocale()) : nullptr) {}
    ~ClassicScope() {
        if (m_previous != nullptr)
            uselocale(m_previous);
    }
    ClassicScope(const ClassicScope&) = delete;
    ClassicScope& operator=(const ClassicScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace

std::string FormatClassic(const char* format, ...) {
    ClassicScope classic;
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

double ParseClassicDouble(const char* text) {
    if (ClassicLocale() == nullptr)
        return atof(text);
    return strtod_l(text, nullptr, ClassicLocale());
}
