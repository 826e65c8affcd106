// libFuzzer target for the value conversions and the text type. Every input is used three
// ways: its bytes after the first as a text for TextToValue and the RtString operations, its
// first 8 text bytes as a double for RealToText, its first 4 as an integer for IntToText. The
// first byte picks the decimal places (-2 to 23) and a repeat count (-2 to 7).
//
// The checks are properties, not "no crash": a text value keeps its text byte for byte, an
// integer value's text is IntToText of its integer, a real value's text reads back within the
// rounding of the decimal places, RealToText agrees with an arithmetic rounding of the 17
// significant digits, and the string operations keep their lengths and bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "runtime/values/number_text.h"
#include "runtime/values/rt_string.h"

namespace {

std::string Bytes(const RtString& s) {
    return std::string(s.Data(), s.Size());
}

RtString FromBytes(const std::string& bytes) {
    return RtString(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
}

bool IsBlank(unsigned char c) {
    return c == '\t' || c == ' ' || c == '\n' || c == '\r' || c == '\0';
}

bool IsNumberCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ',' || c == '.';
}

bool AllNumberCharacters(const std::string& s) {
    for (unsigned char c : s) {
        if (!IsNumberCharacter(c)) {
            return false;
        }
    }
    return true;
}

// The low 32 bits of the truncation, computed in doubles (exact below 2^63).
std::int32_t ExpectedInteger(double real) {
    if (!(std::fabs(real) < 0x1p63)) {
        return 0;
    }
    double low = std::fmod(std::trunc(real), 0x1p32);  // exact, in (-2^32, 2^32)
    if (low < 0) {
        low += 0x1p32;
    }
    if (low >= 0x1p31) {
        low -= 0x1p32;
    }
    return static_cast<std::int32_t>(low);
}

// Checks the shape of a RealToText result: optional "-" (exactly for negative values), the
// integer digits without a leading zero, and for places > 0 the point and that many digits.
// Returns all digits (integer and fraction) without sign and point.
std::string CheckRealTextShape(const std::string& text, double value, int places) {
    std::size_t i = 0;
    CHECK((value < 0) == (!text.empty() && text[0] == '-'));
    if (value < 0) {
        i = 1;
    }
    std::string digits;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        digits += text[i++];
    }
    CHECK(!digits.empty());
    CHECK(digits.size() == 1 || digits[0] != '0');
    if (places > 0) {
        CHECK(i < text.size() && text[i] == '.');
        ++i;
        CHECK(text.size() - i == static_cast<std::size_t>(places));
        for (; i < text.size(); ++i) {
            CHECK(text[i] >= '0' && text[i] <= '9');
            digits += text[i];
        }
    }
    CHECK(i == text.size());
    return digits;
}

// RealToText against an arithmetic rounding of the 17 significant digits: with the digits as
// the integer M and the value M * 10^(e - 16), the text's digits are M * 10^k for k >= 0 and
// floor((M + 5 * 10^(j - 1)) / 10^j) for j = -k > 0.
void CheckRealToText(double value, int places) {
    SetDecimals(places);
    const std::string text = Bytes(RealToText(value));
    if (std::isnan(value)) {
        CHECK(text == "nan");
        return;
    }
    if (std::isinf(value)) {
        CHECK(text == (value < 0 ? "-inf" : "inf"));
        return;
    }
    const int used = places < 0 ? 0 : places;
    std::string digits = CheckRealTextShape(text, value, used);
    const std::size_t firstNonZero = digits.find_first_not_of('0');

    if (value == 0) {
        CHECK(firstNonZero == std::string::npos);
        return;
    }
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.16e", std::fabs(value));
    const std::string m17 = std::string(1, scientific[0]) + std::string(scientific + 2, 16);
    const long exponent = std::strtol(std::strchr(scientific, 'e') + 1, nullptr, 10);
    const long k = exponent - 16 + used;
    std::uint64_t expected = 0;
    if (k >= 0) {
        CHECK(digits.substr(firstNonZero) == m17 + std::string(static_cast<std::size_t>(k), '0'));
        return;
    }
    if (-k <= 19) {
        std::uint64_t unit = 1;
        for (long j = 0; j < -k; ++j) {
            unit *= 10;
        }
        expected = (std::strtoull(m17.c_str(), nullptr, 10) + unit / 2) / unit;
    }
    if (expected == 0) {
        CHECK(firstNonZero == std::string::npos);
    } else {
        CHECK(firstNonZero != std::string::npos);
        CHECK(digits.substr(firstNonZero) == std::to_string(expected));
    }
}

void CheckTextToValue(const std::string& bytes, int places) {
    SetDecimals(places);
    const RtString text = FromBytes(bytes);
    const RtValue value = TextToValue(text);
    CHECK(Bytes(text) == bytes);  // the argument is left alone
    const bool pointOrComma = bytes.find_first_of(".,") != std::string::npos;
    const std::string trimmed = Bytes(Trim(text));

    switch (value.kind) {
        case VALUE_TEXT:
            CHECK(Bytes(value.text) == bytes);
            CHECK(value.real == 0.0 && !std::signbit(value.real) && value.integer == 0);
            CHECK(!AllNumberCharacters(pointOrComma ? bytes : trimmed));
            break;
        case VALUE_INTEGER:
            CHECK(!pointOrComma);
            CHECK(!trimmed.empty() && std::strchr("$&%", trimmed[0]) != nullptr);
            CHECK(Bytes(value.text) == std::to_string(value.integer));
            CHECK(value.real == static_cast<double>(value.integer));
            break;
        case VALUE_REAL: {
            CHECK(AllNumberCharacters(pointOrComma ? bytes : trimmed));
            CHECK(value.integer == ExpectedInteger(value.real));
            CHECK(!std::isnan(value.real));
            const std::string shown = Bytes(value.text);
            if (std::isinf(value.real)) {
                CHECK(shown == (value.real < 0 ? "-inf" : "inf"));
                break;
            }
            const int used = places < 0 ? 0 : places;
            const std::string digits = CheckRealTextShape(shown, value.real, used);
            // The text reads back as the real rounded to the decimal places.
            const RtValue back = TextToValue(value.text);
            CHECK(back.kind == VALUE_REAL);
            const double tolerance =
                0.5 * std::pow(10.0, -used) * (1 + 1e-9) + 2e-15 * std::fabs(value.real);
            CHECK(std::fabs(back.real - value.real) <= tolerance);
            // With few significant digits the text survives another round.
            const std::size_t first = digits.find_first_not_of('0');
            if (first == std::string::npos) {
                CHECK(back.real == 0.0);
            } else if (digits.size() - first <= 14) {
                CHECK(Bytes(RealToText(back.real)) == shown);
            }
            break;
        }
        default:
            CHECK(false);
    }
}

void CheckStrings(const std::string& bytes, int count) {
    const std::string left = bytes.substr(0, bytes.size() / 2);
    const std::string right = bytes.substr(bytes.size() / 2);
    const RtString a = FromBytes(left);
    const RtString b = FromBytes(right);

    const RtString joined = Concat(a, b);
    CHECK(Bytes(joined) == bytes && joined.Data()[joined.Size()] == '\0');
    RtString appended(a);
    appended.Append(b);
    CHECK(Bytes(appended) == bytes && appended.Data()[appended.Size()] == '\0');
    RtString self(a);
    self.Append(self);
    CHECK(Bytes(self) == left + left);

    const RtString repeated = Repeat(a, count);
    std::string expected;
    for (int i = 0; i < count; ++i) {
        expected += left;
    }
    CHECK(Bytes(repeated) == expected && Length(repeated) == static_cast<int>(expected.size()));

    // Trim removes exactly the blank run at each end.
    const std::string trimmed = Bytes(Trim(joined));
    std::size_t begin = 0;
    std::size_t end = bytes.size();
    while (begin < end && IsBlank(static_cast<unsigned char>(bytes[begin]))) {
        ++begin;
    }
    while (end > begin && IsBlank(static_cast<unsigned char>(bytes[end - 1]))) {
        --end;
    }
    CHECK(trimmed == bytes.substr(begin, end - begin));
    CHECK(Bytes(Trim(Trim(joined))) == trimmed);

    // Comparison looks at the C texts only.
    CHECK((a == b) == (std::string(a.Data()) == std::string(b.Data())));
    CHECK((a != b) == !(a == b));
    CHECK(joined == RtString(joined.Data()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int places = data[0] % 26 - 2;
    const int count = data[0] / 26 % 10 - 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    CheckTextToValue(text, places);
    CheckStrings(text, count);
    if (text.size() >= sizeof(double)) {
        double value;
        std::memcpy(&value, text.data(), sizeof value);
        CheckRealToText(value, places);
    }
    if (text.size() >= sizeof(std::int32_t)) {
        std::int32_t value;
        std::memcpy(&value, text.data(), sizeof value);
        CHECK(Bytes(IntToText(value)) == std::to_string(value));
    }
    return 0;
}
