#include "images/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantrel2::pdf417encode {

namespace {

using Wide = unsigned __int128;

constexpr int kMaxScale = 17;

// 10^exponent for 0 <= exponent <= kMaxScale.
uint64_t PowerOfTen(int exponent) {
    static const uint64_t kPowers[kMaxScale + 1] = {1ULL,
                                                    10ULL,
                                                    100ULL,
                                                    1000ULL,
                                                    10000ULL,
                                                    100000ULL,
                                                    1000000ULL,
                                                    10000000ULL,
                                                    100000000ULL,
                                                    1000000000ULL,
                                                    10000000000ULL,
                                                    100000000000ULL,
                                                    1000000000000ULL,
                                                    10000000000000ULL,
                                                    100000000000000ULL,
                                                    1000000000000000ULL,
                                                    10000000000000000ULL,
                                                    100000000000000000ULL};
    return kPowers[exponent];
}

// |value| as m * 2^exponent with a whole m of at most 53 bits, read from its bits; false when
// it is infinite or not a number.
bool Decompose(double value, uint64_t& mantissa, int& exponent) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7FF)
        return false;
    if (biased != 0)
        mantissa |= uint64_t{1} << 52;
    exponent = (biased == 0 ? 1 : biased) - 1075;
    return true;
}

// |value| * 10^scale rounded to the nearest whole number, ties to even, as printf rounds the
// exact binary value. The value is m * 2^e with a 53-bit m, so m * 10^scale is exact in 128 bits
// and the division by 2^-e leaves an exact remainder to round by. False when the value lies
// outside that range (or is not finite).
bool ScaledRound(double value, int scale, uint64_t& rounded) {
    uint64_t mantissa = 0;
    int exponent = 0;
    if (!Decompose(value, mantissa, exponent) || scale < 0 || scale > kMaxScale)
        return false;
    const Wide product = static_cast<Wide>(mantissa) * PowerOfTen(scale);
    const int shift = -exponent; // value = m * 2^-shift
    if (product == 0) {
        rounded = 0;
        return true;
    }
    if (shift < 1 || shift > 120)
        return false;
    const Wide quotient = product >> shift;
    const Wide remainder = product - (quotient << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    const Wide result = quotient + ((remainder > half || (remainder == half && (quotient & 1))) ? 1 : 0);
    if (result > UINT64_MAX)
        return false;
    rounded = static_cast<uint64_t>(result);
    return true;
}

// Writes the decimal digits of a number, at least minDigits of them (zeros in front), ending at
// end; returns where they start.
char* PutDigits(char* end, uint64_t number, int minDigits) {
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* at = end;
    // Two digits a step while at least two are left to write.
    while (number >= 10 || end - at + 1 < minDigits) {
        const size_t pair = static_cast<size_t>(number % 100) * 2;
        number /= 100;
        *--at = kPairs[pair + 1];
        *--at = kPairs[pair];
    }
    if (number != 0 || end - at < minDigits)
        *--at = static_cast<char>('0' + number);
    return at;
}

void AppendByToChars(std::string& text, double value, std::chars_format format, int precision) {
    char buffer[400]; // room for any double in fixed notation
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr;
    text.append(buffer, end);
}

// The rounded significant digits of %.*g in fixed style and their decimal exponent X (as %e
// would show it); false when %g would take exponent style or the value is out of range.
bool GeneralDigits(double value, int precision, uint64_t& digits, int& exponent) {
    uint64_t mantissa = 0;
    int binaryExponent = 0;
    if (!Decompose(value, mantissa, binaryExponent))
        return false;
    // floor(log10(2^(e + 52))), at most one below the exponent of a normal value: 78913 / 2^18
    // is log10(2) closely enough for every exponent a double has.
    exponent = ((binaryExponent + 52) * 78913) >> 18;
    // Up by one where the value reaches the next power of ten, so that one exact rounding mostly
    // suffices; the checks below correct the guess near a power of ten either way.
    static const double kPowers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                     1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    const int next = exponent + 1;
    if (next >= -4 && next <= 17 && std::fabs(value) >= kPowers[next + 4])
        exponent = next;
    const uint64_t low = PowerOfTen(precision - 1);
    for (int tries = 0; tries < 4; ++tries) {
        if (exponent < -4 || exponent >= precision || !ScaledRound(value, precision - 1 - exponent, digits))
            return false;
        if (digits >= low * 10)
            ++exponent;
        else if (digits < low)
            --exponent;
        else
            return true;
    }
    return false;
}

} // namespace

void AppendGeneralNumber(std::string& text, double value, int precision) {
    uint64_t digits = 0;
    int exponent = 0;
    if (value == 0 || !GeneralDigits(value, precision, digits, exponent)) {
        AppendByToChars(text, value, std::chars_format::general, precision);
        return;
    }
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    const char* first = PutDigits(end, digits, precision);
    // Trailing zeros of the fraction go, and the point with them when nothing follows it.
    const char* whole = exponent >= 0 ? first + exponent + 1 : first;
    const char* last = end;
    while (last > whole && last[-1] == '0')
        --last;
    // The whole text in one piece: sign, whole part or "0." and zeros, then the fraction.
    char number[64];
    char* out = number;
    if (std::signbit(value))
        *out++ = '-';
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
    } else {
        out = std::copy(first, whole, out);
        if (last > whole)
            *out++ = '.';
    }
    out = std::copy(whole, last, out);
    text.append(number, static_cast<size_t>(out - number));
}

void AppendFixedNumber(std::string& text, double value, int precision) {
    uint64_t scaled = 0;
    if (!ScaledRound(value, precision, scaled)) {
        AppendByToChars(text, value, std::chars_format::fixed, precision);
        return;
    }
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    const uint64_t unit = PowerOfTen(precision);
    char* first = PutDigits(end, scaled % unit, precision);
    if (precision > 0)
        *--first = '.';
    first = PutDigits(first, scaled / unit, 1);
    if (std::signbit(value))
        *--first = '-';
    text.append(first, static_cast<size_t>(end - first));
}

} // namespace vantrel2::pdf417encode
