// RtString keeps its content in a heap buffer of length + 1 bytes that it alone owns: every
// copy allocates a fresh buffer (no sharing), so a text can be handed to another thread or a
// Win32 function without any bookkeeping. A new buffer is always filled before the old one is
// freed, which makes self-assignment, self-append and assignment from a pointer into the own
// buffer safe.
#include "runtime/values/rt_string.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Allocates length content bytes plus the NUL. Too long or out of memory ends the process.
char* NewBuffer(std::uint64_t length) {
    if (length > RtString::kMaxLength) {
        std::abort();
    }
    char* buffer = new (std::nothrow) char[length + 1];
    if (buffer == nullptr) {
        std::abort();
    }
    buffer[length] = '\0';
    return buffer;
}

bool IsTrimmed(unsigned char c) {
    return c == '\t' || c == ' ' || c == '\n' || c == '\r' || c == '\0';
}

}  // namespace

RtString::RtString() : length_(0), data_(NewBuffer(0)) {}

RtString::RtString(const char* text) : length_(0), data_(nullptr) {
    Replace(text, text == nullptr ? 0 : std::strlen(text));
}

RtString::RtString(const char* source, std::int32_t offset, std::uint32_t count)
    : length_(0), data_(nullptr) {
    if (source == nullptr || offset < 0) {
        Replace(nullptr, 0);
    } else {
        Replace(source + offset, count);
    }
}

RtString::RtString(const RtString& other) : length_(0), data_(nullptr) {
    Replace(other.data_, other.length_);
}

RtString::RtString(std::uint64_t length, Uninitialised)
    : length_(static_cast<std::uint32_t>(length)), data_(NewBuffer(length)) {}

RtString& RtString::operator=(const RtString& other) {
    if (this != &other) {
        Replace(other.data_, other.length_);
    }
    return *this;
}

RtString& RtString::operator=(const char* text) {
    Replace(text, text == nullptr ? 0 : std::strlen(text));
    return *this;
}

RtString::~RtString() {
    delete[] data_;
}

void RtString::Replace(const char* source, std::uint64_t count) {
    char* buffer = NewBuffer(count);
    if (count > 0) {
        std::memcpy(buffer, source, count);
    }
    delete[] data_;
    data_ = buffer;
    length_ = static_cast<std::uint32_t>(count);
}

RtString& RtString::Append(const RtString& other) {
    const std::uint64_t total = std::uint64_t{length_} + other.length_;
    char* buffer = NewBuffer(total);
    std::memcpy(buffer, data_, length_);
    std::memcpy(buffer + length_, other.data_, other.length_);
    delete[] data_;
    data_ = buffer;
    length_ = static_cast<std::uint32_t>(total);
    return *this;
}

RtString Concat(const RtString& a, const RtString& b) {
    RtString result(std::uint64_t{a.length_} + b.length_, RtString::Uninitialised{});
    std::memcpy(result.data_, a.data_, a.length_);
    std::memcpy(result.data_ + a.length_, b.data_, b.length_);
    return result;
}

std::int32_t Length(RtString text) {
    return static_cast<std::int32_t>(text.Size());
}

RtString Repeat(const RtString& text, std::int32_t count) {
    if (count <= 0 || text.length_ == 0) {
        return RtString();
    }
    const std::uint64_t total = std::uint64_t{text.length_} * static_cast<std::uint32_t>(count);
    RtString result(total, RtString::Uninitialised{});
    for (std::int32_t i = 0; i < count; ++i) {
        std::memcpy(result.data_ + std::uint64_t{text.length_} * i, text.data_, text.length_);
    }
    return result;
}

RtString Trim(RtString text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.Data());
    std::uint32_t begin = 0;
    std::uint32_t end = text.Size();
    while (begin < end && IsTrimmed(bytes[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(bytes[end - 1])) {
        --end;
    }
    return RtString(text.Data(), static_cast<std::int32_t>(begin), end - begin);
}

bool operator==(const RtString& a, RtString b) {
    return std::strcmp(a.Data(), b.Data()) == 0;
}

bool operator!=(const RtString& a, RtString b) {
    return std::strcmp(a.Data(), b.Data()) != 0;
}
