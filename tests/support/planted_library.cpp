// planted.dll: stands in for a system library that someone left beside a program under the
// system library's file name (a download folder, an unpacked archive). Loading it leaves a
// file "<its own path>.loaded" behind, so a test sees whether a program took it for the
// system's. It exports, under the real libraries' names, the functions the tests reach
// through them, each doing nothing the real one does: GradientFill paints nothing,
// InitCommonControls and InitCommonControlsEx register no classes.
#define NOGDI  // the system's declarations of these names would clash with the stand-ins
#include <windows.h>

#include <string>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH] = {};
        DWORD n = GetModuleFileNameA(instance, path, sizeof path);
        if (n > 0 && n < sizeof path) {
            std::string note = std::string(path) + ".loaded";
            HANDLE file = CreateFileA(note.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
    }
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI GradientFill(void*, void*, ULONG, void*, ULONG, ULONG) {
    return TRUE;
}

__declspec(dllexport) void WINAPI InitCommonControls() {}

__declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) {
    return TRUE;
}
}
