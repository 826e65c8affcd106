/*
 * Tests the runtime's number texts. IntToText writes an integer. RealToText rounds from the
 * value's 17 significant decimal digits, half away from zero, to the decimal places and point in
 * force. RealToInteger truncates and keeps the low 32 bits. TextToValue reads plain decimal text
 * as a real, text prefixed with $, & or % as a wrapping integer, and keeps anything else as text.
 * Because the decimal places and point are process-wide, the fixture saves and restores them
 * around every test.
 */
#include "runtime/values/number_text.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Bytes(const RtString& s) {
    return std::string(s.Data(), s.Size());
}

// Uses the (source, offset, count) constructor so that NULs inside the bytes are kept;
// construction from C text would stop at the first one.
RtString FromBytes(const std::string& bytes) {
    return RtString(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The number-format settings are process-wide: each test leaves them as it found them.
class NumberTextTest : public ::testing::Test {
  protected:
    void SetUp() override { savedDecimals_ = Decimals(); }
    // Restores the saved places and the "." point that the other tests assume, so a test that
    // fails halfway still leaves the defaults for the next one.
    void TearDown() override {
        SetDecimals(savedDecimals_);
        SetDecimalPoint(".");
    }
    std::int32_t savedDecimals_ = 0;
};

// Six places is the start-up value, and it holds only while every earlier test puts its own change
// back.
TEST_F(NumberTextTest, StartsWithSixDecimalPlaces) {
    EXPECT_EQ(Decimals(), 6);
    EXPECT_EQ(Bytes(RealToText(1.5)), "1.500000");
}

// No plus sign and no grouping; INT32_MIN is written in full although its magnitude does not fit
// an int32.
TEST_F(NumberTextTest, IntToTextWritesDigitsAndMinusOnly) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {5, "5"},
        {-5, "-5"},
        {1000, "1000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Bytes(IntToText(value)), text);
    }
}

// The places are applied to the 17 significant digits, never to the binary value: 0.125 has the
// digits 1250…0, so the half goes up to 0.13. A negative result that rounds to zero keeps its sign
// ("-0.000"), while -0.0 itself is written as "0.00". Negative places count as 0.
TEST_F(NumberTextTest, RealToTextRoundsHalfAwayFromZeroOnSeventeenDigits) {
    struct Case {
        double value;
        std::int32_t places;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 0, "0"},
        {0.4, 0, "0"},
        {0.5, 0, "1"},
        {2.5, 0, "3"},  // half away from zero, not to even
        {141.42, 0, "141"},
        {-7.5, 0, "-8"},
        {0.04, 0, "0"},
        {0.6, 0, "1"},
        {0.49999999999999994, 0, "0"},
        {99.5, 0, "100"},
        {1.5, 6, "1.500000"},
        {0.05, 3, "0.050"},
        {2.0, 2, "2.00"},
        {0.00004, 3, "0.000"},
        {0.0006, 3, "0.001"},
        {1234.5678, 3, "1234.568"},
        {9.96, 1, "10.0"},
        {-9.96, 1, "-10.0"},
        {0.125, 2, "0.13"},
        // The 17 digits of 1.45 are 1.4500000000000000 although the binary value lies below
        // 1.45; the digits decide.
        {1.45, 1, "1.5"},
        {1.0005, 3, "1.000"},  // 17 digits: 1.0004999999999999
        {0.15, 1, "0.1"},      // 17 digits: 0.14999999999999999
        {-0.0004, 3, "-0.000"},
        {-0.0, 2, "0.00"},
        {0.0006, 2, "0.00"},
        {0.006, 2, "0.01"},
        {123456789012345678.0, 0, "123456789012345680"},
        {123456789012345678.0, 2, "123456789012345680.00"},
        {0.1, 20, "0.10000000000000001000"},  // digits past the 17th are 0
        {5e-324, 3, "0.000"},
        {kInf, 2, "inf"},
        {-kInf, 0, "-inf"},
        {kNaN, 3, "nan"},
        {-kNaN, 3, "nan"},
        {2.5, -3, "3"},  // negative places count as 0
        {-1.25, INT32_MIN, "-1"},
    };
    for (const Case& c : cases) {
        // The places are set before each call because RealToText reads them when it formats.
        SetDecimals(c.places);
        EXPECT_EQ(Bytes(RealToText(c.value)), c.text) << c.value << " with " << c.places;
    }
}

TEST_F(NumberTextTest, RealToTextWritesEveryIntegerDigitOfHugeReals) {
    // Only 17 significant digits are produced and every further integer digit is 0: 1e300 gives 17
    // digits and 284 zeros, 301 in all.
    SetDecimals(0);
    // 1e300 is 1000000000000000052504...: rounded to 17 digits 10000000000000001, then zeros.
    EXPECT_EQ(Bytes(RealToText(1e300)), "10000000000000001" + std::string(284, '0'));
    EXPECT_EQ(Bytes(RealToText(-std::numeric_limits<double>::max())),
              "-17976931348623157" + std::string(292, '0'));
    SetDecimals(1);
    EXPECT_EQ(Bytes(RealToText(1e17)), "100000000000000000.0");
}

// At most seven bytes of the point text are kept, no point is written with 0 places, and a null
// point text brings back ".".
TEST_F(NumberTextTest, RealToTextWritesTheDecimalPointText) {
    SetDecimals(2);
    SetDecimalPoint(",");
    EXPECT_EQ(Bytes(RealToText(1.5)), "1,50");
    SetDecimalPoint("<point>--");  // only seven bytes are kept
    EXPECT_EQ(Bytes(RealToText(-1.5)), "-1<point>50");
    SetDecimals(0);
    EXPECT_EQ(Bytes(RealToText(1.5)), "2");
    SetDecimals(2);
    SetDecimalPoint(nullptr);
    EXPECT_EQ(Bytes(RealToText(1.5)), "1.50");
}

// Only values strictly between -2^63 and 2^63 are truncated, and only the low 32 bits are kept.
// For example, 99999999999 - 23 x 2^32 = 1215752191. Any value outside that range, infinity or NaN
// gives 0, even -2^63, which would fit 64 bits.
TEST_F(NumberTextTest, RealToIntegerTakesTheLowBitsOfTheTruncationAndZeroOutsideItsRange) {
    const std::pair<double, std::int32_t> cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {-0.5, 0},
        {2147483647.9, INT32_MAX},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MAX},
        {4294967296.0, 0},
        {4294967297.5, 1},
        {99999999999.0, 1215752191},
        {-99999999999.0, -1215752191},
        {1e18, -1486618624},                   // 10^18 mod 2^32 = 2808348672
        {std::nextafter(0x1p63, 0.0), -1024},  // 2^63 - 1024
        {-0x1p63, 0},
        {0x1p63, 0},
        {-std::nextafter(-0x1p63, -kInf), 0},
        {1e300, 0},
        {kInf, 0},
        {-kInf, 0},
        {kNaN, 0},
    };
    for (const auto& [value, integer] : cases) {
        EXPECT_EQ(RealToInteger(value), integer) << value;
    }
}

// Each constructor fills kind, text, real and integer. An integer fills its text and real from the
// number, and a text leaves both numbers 0. A real takes its text from the places in force and its
// integer from truncation (-2.75 gives -2).
TEST_F(NumberTextTest, ValueConstructorsFillAllFourMembers) {
    const RtValue empty;
    EXPECT_EQ(empty.kind, VALUE_EMPTY);
    EXPECT_EQ(Bytes(empty.text), "");
    EXPECT_EQ(empty.real, 0.0);
    EXPECT_EQ(empty.integer, 0);

    const RtValue integer(std::int32_t{-42});
    EXPECT_EQ(integer.kind, VALUE_INTEGER);
    EXPECT_EQ(Bytes(integer.text), "-42");
    EXPECT_EQ(integer.real, -42.0);
    EXPECT_EQ(integer.integer, -42);

    const RtValue text(RtString("12 m"));
    EXPECT_EQ(text.kind, VALUE_TEXT);
    EXPECT_EQ(Bytes(text.text), "12 m");
    EXPECT_EQ(text.real, 0.0);
    EXPECT_EQ(text.integer, 0);

    SetDecimals(1);
    const RtValue real(-2.75);
    SetDecimals(4);  // the text keeps the places in force when the value was made
    EXPECT_EQ(real.kind, VALUE_REAL);
    EXPECT_EQ(Bytes(real.text), "-2.8");
    EXPECT_EQ(real.real, -2.75);
    EXPECT_EQ(real.integer, -2);

    RtValue copy(real);
    // Assignment gives the copy its own buffer, so changing one value's text cannot show through
    // the other.
    copy = text;
    EXPECT_EQ(Bytes(copy.text), "12 m");
    EXPECT_NE(copy.text.Data(), text.text.Data());
}

struct ParseCase {
    std::string text;
    std::int32_t kind;
    double real;
    std::int32_t integer;
    std::string shown;  // the text member
};

// NaN never compares equal to itself, so an expected NaN is checked with isnan. SCOPED_TRACE puts
// the input text on every failure of the case.
void ExpectParse(const ParseCase& c) {
    const RtValue value = TextToValue(FromBytes(c.text));
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(value.kind, c.kind);
    if (std::isnan(c.real)) {
        EXPECT_TRUE(std::isnan(value.real));
    } else {
        EXPECT_EQ(value.real, c.real);
    }
    EXPECT_EQ(value.integer, c.integer);
    EXPECT_EQ(Bytes(value.text), c.shown);
}

// With 0 places the text member shows the real rounded to a whole number. Reading stops at the
// first byte that cannot continue the number ("1,5" gives 1, "1.5.3" gives 1.5). Empty or
// unreadable number texts give 0. The integer member is the truncation, so "9223372036854775808"
// (2^63) gets 0.
TEST_F(NumberTextTest, TextToValueReadsDecimalNumbers) {
    SetDecimals(0);
    const ParseCase cases[] = {
        {"1000", VALUE_REAL, 1000.0, 1000, "1000"},
        {"1.5", VALUE_REAL, 1.5, 1, "2"},
        {"1,5", VALUE_REAL, 1.0, 1, "1"},  // reading stops at the comma
        {"0,5", VALUE_REAL, 0.0, 0, "0"},
        {"0.5", VALUE_REAL, 0.5, 0, "1"},
        {"-2.7", VALUE_REAL, -2.7, -2, "-3"},
        {"+3", VALUE_REAL, 3.0, 3, "3"},
        {"  12  ", VALUE_REAL, 12.0, 12, "12"},
        {std::string("\t\n12\r\0", 6), VALUE_REAL, 12.0, 12, "12"},
        {"0012", VALUE_REAL, 12.0, 12, "12"},
        {"", VALUE_REAL, 0.0, 0, "0"},
        {"   ", VALUE_REAL, 0.0, 0, "0"},
        {".", VALUE_REAL, 0.0, 0, "0"},
        {",", VALUE_REAL, 0.0, 0, "0"},
        {"+-5", VALUE_REAL, 0.0, 0, "0"},
        {"-", VALUE_REAL, 0.0, 0, "0"},
        {"5-3", VALUE_REAL, 5.0, 5, "5"},
        {"1.5.3", VALUE_REAL, 1.5, 1, "2"},
        {"-.5", VALUE_REAL, -0.5, 0, "-1"},
        {"9007199254740993", VALUE_REAL, 9007199254740992.0, 0, "9007199254740992"},
        {"99999999999", VALUE_REAL, 99999999999.0, 1215752191, "99999999999"},
        {"-99999999999", VALUE_REAL, -99999999999.0, -1215752191, "-99999999999"},
        {"4294967296", VALUE_REAL, 4294967296.0, 0, "4294967296"},
        // 2^63 and beyond: no 64-bit truncation exists, the integer member is 0.
        {"9223372036854775808", VALUE_REAL, 0x1p63, 0, "9223372036854775800"},
        {"1" + std::string(400, '0'), VALUE_REAL, kInf, 0, "inf"},
        {"-1" + std::string(400, '0') + ".5", VALUE_REAL, -kInf, 0, "-inf"},
    };
    for (const ParseCase& c : cases) {
        ExpectParse(c);
    }
}

// In these texts the numbers stay 0 and the text member keeps every original byte, blanks
// included. Exponents, hex prefixes, the words inf and nan, byte 0xA0 and an inner NUL all count
// as text.
TEST_F(NumberTextTest, TextToValueKeepsOtherTextsUnchanged) {
    SetDecimals(0);
    const ParseCase cases[] = {
        {" 1.5", VALUE_TEXT, 0.0, 0, " 1.5"},  // a point and a blank: nothing is trimmed
        {"1.5 ", VALUE_TEXT, 0.0, 0, "1.5 "},
        {"1, 5", VALUE_TEXT, 0.0, 0, "1, 5"},
        {"12 m", VALUE_TEXT, 0.0, 0, "12 m"},
        {"  12 m ", VALUE_TEXT, 0.0, 0, "  12 m "},  // kept untrimmed
        {"1e5", VALUE_TEXT, 0.0, 0, "1e5"},
        {"1.5e3", VALUE_TEXT, 0.0, 0, "1.5e3"},
        {"0x10", VALUE_TEXT, 0.0, 0, "0x10"},
        {"inf", VALUE_TEXT, 0.0, 0, "inf"},
        {"nan", VALUE_TEXT, 0.0, 0, "nan"},
        {"\xA0"
         "12",
         VALUE_TEXT, 0.0, 0,
         "\xA0"
         "12"},
        {"Ma\xDF"
         "stab",
         VALUE_TEXT, 0.0, 0,
         "Ma\xDF"
         "stab"},
        {std::string("1\0"
                     "2",
                     3),
         VALUE_TEXT, 0.0, 0,
         std::string("1\0"
                     "2",
                     3)},
        {std::string("1.\0", 3), VALUE_TEXT, 0.0, 0, std::string("1.\0", 3)},
        {"12$", VALUE_TEXT, 0.0, 0, "12$"},
    };
    for (const ParseCase& c : cases) {
        ExpectParse(c);
    }
}

// After the prefix, every byte takes a place: with $ it counts as a hex digit's value or else 0,
// and with & and % it counts as the byte minus '0'. The total is multiplied by the base and wraps
// modulo 2^32, so "%9" followed by 31 zeros is 9 x 2^31 = 4 x 2^32 + 2^31, which gives INT32_MIN.
// A '-' takes no place and makes the result negative, however many there are.
TEST_F(NumberTextTest, TextToValueReadsPrefixedIntegersWithWrapping) {
    SetDecimals(3);  // integer values ignore the decimal places
    const std::pair<std::string, std::int32_t> cases[] = {
        {"$FF", 255},
        {"$ff", 255},
        {"$-10", -16},
        {"$1-0", -16},  // the minus sign counts wherever it stands
        {"$--1", -1},
        {"$", 0},
        {"$g1", 1},  // other characters count 0 but take a place
        {"$ ff", 255},
        {"$f f", 3855},
        {" \t$7fffffff\r\n", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"$100000000", 0},  // the place value wraps to 0 after eight digits
        {"$123456789", 0x23456789},
        {"&17", 15},
        {"&-17", -15},
        {"&8", 8},  // no check for octal digits
        {"&a", 49},
        {"&", 0},
        {"&\xE4", -76},  // byte 0xE4 counts as -28, minus 48
        {"%101", 5},
        {"%2", 2},
        {"%-1", -1},
        {"%" + std::string(32, '1'), -1},
        {"%1" + std::string(32, '0'), 0},
        {"%9" + std::string(31, '0'), INT32_MIN},  // 9 x 2^31 wraps
    };
    // For these integers, real equals the integer and the text equals IntToText, whatever the
    // decimal places.
    for (const auto& [text, integer] : cases) {
        const RtValue value = TextToValue(FromBytes(text));
        EXPECT_EQ(value.kind, VALUE_INTEGER) << text;
        EXPECT_EQ(value.integer, integer) << text;
        EXPECT_EQ(value.real, static_cast<double>(integer)) << text;
        EXPECT_EQ(Bytes(value.text), Bytes(IntToText(integer))) << text;
    }
}

TEST_F(NumberTextTest, TextToValueGivesRealTextsWithTheDecimalsInForce) {
    SetDecimals(2);
    // The text member of a parsed real follows the places in force, rounding from the 17 digits.
    EXPECT_EQ(Bytes(TextToValue("1.005").text), "1.00");  // 17 digits: 1.0049999999999999
    EXPECT_EQ(Bytes(TextToValue("1.075").text), "1.08");  // 17 digits: 1.0750000000000000
    EXPECT_EQ(Bytes(TextToValue("-0.001").text), "-0.00");
    SetDecimals(6);
    EXPECT_EQ(Bytes(TextToValue("200").text), "200.000000");
}

// The blanks are dropped only for reading: the caller's text keeps them.
TEST_F(NumberTextTest, ConvertingLeavesTheArgumentAlone) {
    const RtString text("  12  ");
    const RtValue value = TextToValue(text);
    EXPECT_EQ(Bytes(text), "  12  ");
    EXPECT_EQ(value.kind, VALUE_REAL);
}

}  // namespace
