// Reads the file through a window of 64 KB that moves with the reads: the header reader asks
// for a few bytes at a time (a GIF's blocks one length byte after another), mostly just after
// the ones before.
#include "tools/mapviewer/header_check.h"

#include <cstring>
#include <vector>

#include "tools/mapviewer/declared_size.h"

namespace {

class WindowedFile {
  public:
    explicit WindowedFile(HANDLE file) : file_(file), window_(64 * 1024) {}

    bool Read(std::uint64_t offset, unsigned char* into, std::size_t count) {
        if (count > window_.size())
            return false;
        if (offset < start_ || offset + count > start_ + filled_) {
            LARGE_INTEGER position;
            position.QuadPart = static_cast<LONGLONG>(offset);
            DWORD got = 0;
            if (offset > static_cast<std::uint64_t>(MAXLONGLONG) ||
                !SetFilePointerEx(file_, position, nullptr, FILE_BEGIN) ||
                !ReadFile(file_, window_.data(), static_cast<DWORD>(window_.size()), &got, nullptr))
                return false;
            start_ = offset;
            filled_ = got;
            if (count > filled_)
                return false;
        }
        std::memcpy(into, window_.data() + (offset - start_), count);
        return true;
    }

  private:
    HANDLE file_;
    std::vector<unsigned char> window_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;  // bytes of window_ read from start_ on
};

}  // namespace

bool FileDeclaresTooLargePicture(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    WindowedFile windowed(file);
    bool tooLarge = DeclaresTooLargePicture(
        [&windowed](std::uint64_t offset, unsigned char* into, std::size_t count) {
            return windowed.Read(offset, into, count);
        });
    CloseHandle(file);
    return tooLarge;
}
