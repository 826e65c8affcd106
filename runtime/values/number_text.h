// Numbers to text and text to values. RtValue carries a value together with its text form.
// The number-format settings (decimal places, decimal-point text) are process-wide; the
// runtime's start-up sets them, the program thread reads them.
#pragma once
#include <cstdint>

#include "runtime/values/rt_string.h"

enum ValueKind : std::int32_t {
    VALUE_EMPTY = 0,
    VALUE_INTEGER = 1,
    VALUE_REAL = 2,
    VALUE_TEXT = 3
};

struct RtValue {
    std::int32_t kind = VALUE_EMPTY;
    RtString text;
    double real = 0.0;
    std::int32_t integer = 0;

    RtValue() = default;
    explicit RtValue(const RtString& t);  // kind 3
    explicit RtValue(std::int32_t i);     // kind 1
    explicit RtValue(double r);           // kind 2, text with the decimals in force
};

RtString IntToText(std::int32_t value);
// Fixed notation with Decimals() places (a negative count counts as 0), rounded half away
// from zero on the first 17 significant digits. Infinities give "inf" / "-inf", NaN "nan".
RtString RealToText(double value);
void SetDecimals(std::int32_t places);
std::int32_t Decimals();
// The decimal-point text written by RealToText: at most 7 bytes are kept; null restores ".".
void SetDecimalPoint(const char* point);
// The integer member of a real value: the low 32 bits of the real truncated toward zero to 64
// bits. NaN, the infinities and magnitudes beyond the 64-bit range give 0.
std::int32_t RealToInteger(double value);
RtValue TextToValue(RtString text);
