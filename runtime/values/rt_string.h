// RtString: the one text type. A counted byte string in the ANSI code page (Windows-1252 for
// the German texts) with an owned buffer that always has a NUL after the content, so the
// content can go to any Win32 "A" function. Copies are deep. Counted operations (copy,
// Append, Concat, Repeat, Trim) work on all length bytes; C-text operations (construction
// from C text, comparison) stop at the first NUL.
#pragma once
#include <cstdint>

class RtString {
public:
    RtString();
    RtString(const char* text);  // NOLINT: C text converts implicitly; null gives the empty text
    RtString(const char* source, std::int32_t offset, std::uint32_t count);  // raw bytes
    RtString(const RtString& other);
    RtString& operator=(const RtString& other);
    RtString& operator=(const char* text);
    virtual ~RtString();

    RtString& Append(const RtString& other);

    const char* Data() const { return data_; }  // never null; NUL-terminated
    std::uint32_t Size() const { return length_; }

private:
    std::uint32_t length_;
    char* data_;
};

RtString Concat(const RtString& a, const RtString& b);
std::int32_t Length(RtString text);
RtString Repeat(const RtString& text, std::int32_t count);  // count <= 0: empty
RtString Trim(RtString text);  // drops tab, space, LF, CR and NUL at both ends

// Byte-wise C-text comparison (unsigned bytes, case-sensitive, ends at the first NUL).
bool operator==(const RtString& a, RtString b);
bool operator!=(const RtString& a, RtString b);
