// Windows-1252 (the ANSI code page here), Latin-1 and UTF-8 conversions to and from UTF-16.
#include "ComText.h"
#include "quarry/com/CodePages.h"

#include <quarry/system/ThreadSlot.h>

#include <cstdint>
#include <string>

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same number, as Windows maps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

enum class Page { Windows1252, Latin1, Utf8, Unknown };

Page PageOf(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case CP_WINDOWS_1252:
        return Page::Windows1252;
    case CP_LATIN1:
        return Page::Latin1;
    case CP_UTF8:
        return Page::Utf8;
    default:
        return Page::Unknown;
    }
}

char16_t DecodeByte(Page page, unsigned char byte) {
    if (page == Page::Windows1252 && byte >= 0x80 && byte <= 0x9F)
        return kWindows1252High[byte - 0x80];
    return byte;
}

// The byte of a UTF-16 unit in a single-byte page, or -1 when the page lacks it.
int EncodeUnit(Page page, char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    if (page == Page::Latin1)
        return unit <= 0xFF ? unit : -1;
    for (int i = 0; i < 32; ++i)
        if (kWindows1252High[i] == unit)
            return 0x80 + i;
    return -1;
}

// Copies the converted units out, or reports the size, as both Windows functions do.
template <class Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* destination, int destinationSize) {
    if (converted.size() > 0x7FFFFFFFu)
        return 0;
    const int needed = static_cast<int>(converted.size());
    if (destinationSize == 0)
        return needed;
    if (destination == nullptr || destinationSize < needed)
        return 0;
    for (int i = 0; i < needed; ++i)
        destination[i] = converted[static_cast<size_t>(i)];
    return needed;
}

} // namespace

extern "C" {

UINT GetACP() {
    return CP_WINDOWS_1252;
}

namespace {
constexpr LCID kEnglishUnitedStates = 0x0409;
// Each thread's locale, kept as the locale plus one, so that a thread that never set one (null)
// has the default.
quarry::system::ThreadSlot g_threadLocale;
} // namespace

LCID GetThreadLocale() {
    const auto kept = reinterpret_cast<uintptr_t>(g_threadLocale.Get());
    return kept == 0 ? kEnglishUnitedStates : static_cast<LCID>(kept - 1);
}

// FALSE, with the locale as it was, when the thread cannot keep one (no memory for its first value).
BOOL SetThreadLocale(LCID locale) {
    const LCID kept =
        (locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT) ? kEnglishUnitedStates : locale;
    return g_threadLocale.Set(reinterpret_cast<void*>(static_cast<uintptr_t>(kept) + 1)) ? TRUE : FALSE;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    const Page page = PageOf(codePage);
    if (page == Page::Unknown || source == nullptr || sourceLength == 0 || sourceLength < -1 ||
        destinationSize < 0)
        return 0;
    const size_t length =
        sourceLength == -1 ? quarry::com::TextLength(source) + 1 : static_cast<size_t>(sourceLength);
    std::string converted;
    BOOL usedDefault = FALSE;
    try {
        if (page == Page::Utf8) {
            converted = quarry::com::ToUtf8(std::u16string(source, length));
        } else {
            const char substitute = (defaultChar != nullptr) ? defaultChar[0] : '?';
            converted.reserve(length);
            for (size_t i = 0; i < length; ++i) {
                const char16_t unit = source[i];
                const int byte = EncodeUnit(page, unit);
                if (byte >= 0) {
                    converted += static_cast<char>(byte);
                    continue;
                }
                // A surrogate pair is one character: one substitute for both units.
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && source[i + 1] >= 0xDC00 &&
                    source[i + 1] <= 0xDFFF)
                    ++i;
                converted += substitute;
                usedDefault = TRUE;
            }
        }
    } catch (...) {
        return 0;
    }
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = usedDefault;
    return Deliver(converted, destination, destinationSize);
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceLength, LPWSTR destination,
                        int destinationSize) {
    const Page page = PageOf(codePage);
    if (page == Page::Unknown || source == nullptr || sourceLength == 0 || sourceLength < -1 ||
        destinationSize < 0)
        return 0;
    size_t length = 0;
    if (sourceLength == -1) {
        while (source[length] != 0)
            ++length;
        ++length;
    } else {
        length = static_cast<size_t>(sourceLength);
    }
    std::u16string converted;
    try {
        if (page == Page::Utf8) {
            converted = quarry::com::FromUtf8(std::string(source, length));
        } else {
            converted.reserve(length);
            for (size_t i = 0; i < length; ++i)
                converted += DecodeByte(page, static_cast<unsigned char>(source[i]));
        }
    } catch (...) {
        return 0;
    }
    return Deliver(converted, destination, destinationSize);
}

} // extern "C"
