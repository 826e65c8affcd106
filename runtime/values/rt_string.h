// RtString: the one text type. A counted byte string in the ANSI code page (Windows-1252 for
// the German texts) with an owned buffer that always has a NUL after the content, so the
// content can go to any Win32 "A" function. Copies are deep. Counted operations (copy,
// Append, Concat, Repeat, Trim) work on all length bytes; C-text operations (construction
// from C text, comparison) stop at the first NUL.
//
// A text holds at most RtString::kMaxLength bytes. An operation whose result would be longer,
// and an allocation that fails, end the process (std::abort): there is no partial text.
#pragma once
#include <cstdint>

class RtString {
  public:
    static constexpr std::uint32_t kMaxLength = 0x7FFFFFFF;

    RtString();
    RtString(const char* text);  // NOLINT: C text converts implicitly; null gives the empty text
    // Copies count bytes from source + offset and adds the NUL. A null source or a negative
    // offset gives the empty text.
    RtString(const char* source, std::int32_t offset, std::uint32_t count);
    RtString(const RtString& other);
    RtString& operator=(const RtString& other);
    RtString& operator=(const char* text);
    virtual ~RtString();

    RtString& Append(const RtString& other);

    const char* Data() const { return data_; }  // never null; NUL-terminated
    std::uint32_t Size() const { return length_; }

  private:
    struct Uninitialised {};
    // A text of length bytes whose content the caller fills in through data_.
    RtString(std::uint64_t length, Uninitialised);
    void Replace(const char* source, std::uint64_t count);

    friend RtString Concat(const RtString& a, const RtString& b);
    friend RtString Repeat(const RtString& text, std::int32_t count);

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
