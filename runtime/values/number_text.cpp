// Number formatting and parsing for the runtime's values.
//
// RealToText takes the first 17 significant digits of the real (the C library's "%.16e", which
// identifies every double) and rounds that decimal digit string itself, half away from zero,
// at the requested place. Rounding that digit string rather than leaving the places to the C
// library's own formatting gives the same text on every C runtime: 0.0006 with three places
// comes out as 0.001, and 1.0005 as 1.000, since the double nearest to 1.0005 lies below it
// (its 17 digits are 1.0004999999999999).
//
// TextToValue decides between integer, real and text by the characters of the text, reads
// reals with strtod (the runtime selects the English locale at start-up, whose decimal point
// is ".") and walks "$", "&" and "%" numbers from the last digit to the first in wrapping
// 32-bit arithmetic, done in unsigned integers.
#include "runtime/values/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Written by SetDecimals (start-up and the program thread), read by RealToText on the program
// thread.
std::int32_t g_decimals = 6;
// Written by SetDecimalPoint at start-up on the interface thread before the program thread
// starts, read by RealToText.
char g_decimalPoint[8] = ".";

constexpr int kSignificantDigits = 17;

std::int32_t WrapToInt32(std::uint32_t bits) {
    return bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                               : static_cast<std::int32_t>(bits - 0x80000000u) - 0x7FFFFFFF - 1;
}

bool IsNumberCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ',' || c == '.';
}

bool AllNumberCharacters(const RtString& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.Data());
    for (std::uint32_t i = 0; i < text.Size(); ++i) {
        if (!IsNumberCharacter(bytes[i])) {
            return false;
        }
    }
    return true;
}

// The value of one character in a "$" number; everything but 0-9 and A-F counts 0.
std::uint32_t HexDigit(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<unsigned char>(c - 'a' + 'A');
    }
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10u;
    }
    return 0;
}

// The value of one character in a "&" or "%" number: its code (bytes above 127 as -128..-1)
// minus the code of "0", unchecked.
std::uint32_t CodeDigit(unsigned char c) {
    const int code = c < 128 ? c : c - 256;
    return static_cast<std::uint32_t>(code - '0');
}

// Walks the characters after the prefix from the last to the first; "-" anywhere makes the
// result negative and does not move the place value.
std::int32_t ReadPrefixedInteger(const RtString& text, std::uint32_t base) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.Data());
    std::uint32_t result = 0;
    std::uint32_t place = 1;
    bool negative = false;
    for (std::uint32_t i = text.Size(); i > 1; --i) {
        const unsigned char c = bytes[i - 1];
        if (c == '-') {
            negative = true;
            continue;
        }
        result += (base == 16 ? HexDigit(c) : CodeDigit(c)) * place;
        place *= base;
    }
    return WrapToInt32(negative ? 0u - result : result);
}

RtValue ReadReal(const RtString& text) {
    return RtValue(std::strtod(text.Data(), nullptr));
}

}  // namespace

RtValue::RtValue(const RtString& t) : kind(VALUE_TEXT), text(t) {}

RtValue::RtValue(std::int32_t i)
    : kind(VALUE_INTEGER), text(IntToText(i)), real(static_cast<double>(i)), integer(i) {}

RtValue::RtValue(double r)
    : kind(VALUE_REAL), text(RealToText(r)), real(r), integer(RealToInteger(r)) {}

std::int32_t RealToInteger(double value) {
    // Converting a double outside the 64-bit range to an integer is undefined; on x86 it gives
    // 0x8000000000000000, whose low 32 bits are 0, which is also what callers take as "no
    // usable number".
    if (!(value > -0x1p63 && value < 0x1p63)) {
        return 0;
    }
    const auto truncated = static_cast<std::int64_t>(value);
    return WrapToInt32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncated)));
}

RtString IntToText(std::int32_t value) {
    char buffer[12];
    char* end = buffer + sizeof buffer;
    char* p = end;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *--p = '-';
    }
    return RtString(p, 0, static_cast<std::uint32_t>(end - p));
}

RtString RealToText(double value) {
    if (std::isnan(value)) {
        return RtString("nan");
    }
    if (std::isinf(value)) {
        return RtString(value < 0 ? "-inf" : "inf");
    }
    const std::int64_t places = g_decimals < 0 ? 0 : g_decimals;

    // digits: the rounded magnitude times 10^places, as decimal digits without leading zeros
    // (empty for 0).
    std::string digits;
    if (value != 0) {
        char scientific[40];
        std::snprintf(scientific, sizeof scientific, "%.*e", kSignificantDigits - 1,
                      std::fabs(value));
        char significant[kSignificantDigits];
        significant[0] = scientific[0];
        std::memcpy(significant + 1, scientific + 2, kSignificantDigits - 1);
        const char* e = std::strchr(scientific, 'e');
        const long exponent = e != nullptr ? std::strtol(e + 1, nullptr, 10) : 0;

        // How many of the significant digits stand before the rounding place.
        const std::int64_t kept = exponent + places + 1;
        if (kept >= kSignificantDigits) {
            digits.assign(significant, kSignificantDigits);
            digits.append(static_cast<std::size_t>(kept - kSignificantDigits), '0');
        } else if (kept >= 0) {
            digits.assign(significant, static_cast<std::size_t>(kept));
            if (significant[kept] >= '5') {
                std::size_t i = digits.size();
                while (i > 0 && digits[i - 1] == '9') {
                    digits[--i] = '0';
                }
                if (i == 0) {
                    digits.insert(digits.begin(), '1');
                } else {
                    ++digits[i - 1];
                }
            }
        }
    }

    const std::size_t count = digits.size();
    const std::size_t fraction = static_cast<std::size_t>(places);
    const std::size_t pointLength = places > 0 ? std::strlen(g_decimalPoint) : 0;
    const std::uint64_t total = (value < 0 ? 1u : 0u) + (count > fraction ? count - fraction : 1) +
                                pointLength + std::uint64_t{fraction};
    if (total > RtString::kMaxLength) {
        std::abort();  // longer than any text can be, like running out of memory
    }

    std::string out;
    out.reserve(static_cast<std::size_t>(total));
    if (value < 0) {
        out += '-';
    }
    if (count > fraction) {
        out.append(digits, 0, count - fraction);
    } else {
        out += '0';
    }
    if (places > 0) {
        out += g_decimalPoint;
        if (count < fraction) {
            out.append(fraction - count, '0');
            out += digits;
        } else {
            out.append(digits, count - fraction, fraction);
        }
    }
    return RtString(out.data(), 0, static_cast<std::uint32_t>(out.size()));
}

void SetDecimals(std::int32_t places) {
    g_decimals = places;
}

std::int32_t Decimals() {
    return g_decimals;
}

void SetDecimalPoint(const char* point) {
    if (point == nullptr) {
        point = ".";
    }
    std::size_t n = 0;
    while (n < sizeof g_decimalPoint - 1 && point[n] != '\0') {
        g_decimalPoint[n] = point[n];
        ++n;
    }
    g_decimalPoint[n] = '\0';
}

RtValue TextToValue(RtString text) {
    const char* data = text.Data();
    if (std::memchr(data, '.', text.Size()) != nullptr ||
        std::memchr(data, ',', text.Size()) != nullptr) {
        // A point or a comma: a real when only number characters occur, untrimmed.
        return AllNumberCharacters(text) ? ReadReal(text) : RtValue(text);
    }
    const RtString trimmed = Trim(text);
    if (trimmed.Size() > 0) {
        switch (trimmed.Data()[0]) {
            case '$':
                return RtValue(ReadPrefixedInteger(trimmed, 16));
            case '&':
                return RtValue(ReadPrefixedInteger(trimmed, 8));
            case '%':
                return RtValue(ReadPrefixedInteger(trimmed, 2));
            default:
                break;
        }
    }
    return AllNumberCharacters(trimmed) ? ReadReal(trimmed) : RtValue(text);
}
