// Kartenansicht: shows one picture file (a map) at its original size in a window of its own,
// so that Kelvaro has something to measure inside the same Wine desktop. Usage:
//
//   Kartenansicht.exe <picture file>
//
// Exit codes in failure.h: 0 after the window was closed, otherwise why nothing was shown
// (after a German message box that says so).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tools/mapviewer/failure.h"
#include "tools/mapviewer/picture.h"
#include "tools/mapviewer/view_window.h"

namespace {

// Libraries loaded later (the imaging component and its codecs) come from the system folder
// only, never from the program's folder or the current directory. Looked up by name: the
// function is missing on Windows 7 without its security update.
void LoadLibrariesFromSystemOnly() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto setDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDirectories)
        setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}

// "Karte - " and the file's name without its folder.
std::wstring TitleFor(const wchar_t* path) {
    std::wstring name = path;
    std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    return L"Karte - " + name;
}

int ShowPicture(HINSTANCE instance, const wchar_t* path, int show) {
    Picture picture;
    LoadResult loaded = LoadPicture(path, &picture);
    if (loaded != LoadResult::kOk)
        return ReportLoadFailure(loaded, path);
    HWND window = CreateViewWindow(instance, picture, TitleFor(path).c_str(), show);
    if (!window) {
        ReleasePicture(&picture);
        return ReportNoWindow();
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    ReleasePicture(&picture);
    return kExitShown;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    LoadLibrariesFromSystemOnly();
    if (__argc != 2)
        return ReportUsage();
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
        return ReportLoadFailure(LoadResult::kNoImaging, __wargv[1]);
    int code = ShowPicture(instance, __wargv[1], show);
    CoUninitialize();
    return code;
}
