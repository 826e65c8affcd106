// kvt.dll: exports for the external-call tests. Undecorated stdcall names (--kill-at), as the
// system libraries export them.
#include <windows.h>

#include <cstdint>

namespace {
// Counts the calls of KvCallCount since this copy of the library was loaded.
std::int32_t g_calls = 0;
}  // namespace

extern "C" {

// How often it was called since the library was loaded: 1 means a fresh load.
__declspec(dllexport) std::int32_t WINAPI KvCallCount() {
    return ++g_calls;
}

__declspec(dllexport) std::intptr_t WINAPI KvEcho(std::intptr_t value) {
    return value;
}

__declspec(dllexport) DWORD WINAPI KvThread() {
    return GetCurrentThreadId();
}

// A full-width result whose low 32 bits are 5: the caller must take only those.
__declspec(dllexport) std::intptr_t WINAPI KvWide() {
    return static_cast<std::intptr_t>(sizeof(std::intptr_t) > 4 ? 0x7FFFFFFF00000005LL : 5);
}

// Each argument weighted by its position (1 to 32), so a word in the wrong place shows.
__declspec(dllexport) std::int32_t WINAPI
    KvSum32(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
            std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8,
            std::intptr_t a9, std::intptr_t a10, std::intptr_t a11, std::intptr_t a12,
            std::intptr_t a13, std::intptr_t a14, std::intptr_t a15, std::intptr_t a16,
            std::intptr_t a17, std::intptr_t a18, std::intptr_t a19, std::intptr_t a20,
            std::intptr_t a21, std::intptr_t a22, std::intptr_t a23, std::intptr_t a24,
            std::intptr_t a25, std::intptr_t a26, std::intptr_t a27, std::intptr_t a28,
            std::intptr_t a29, std::intptr_t a30, std::intptr_t a31, std::intptr_t a32) {
    const std::intptr_t a[32] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11,
                                 a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22,
                                 a23, a24, a25, a26, a27, a28, a29, a30, a31, a32};
    std::int64_t sum = 0;
    for (int i = 0; i < 32; ++i) sum += static_cast<std::int64_t>(a[i]) * (i + 1);
    return static_cast<std::int32_t>(sum);
}
}
