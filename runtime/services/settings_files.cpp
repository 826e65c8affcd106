// The places of the settings files. A bare name such as "talvisk.ini" is kept in the user's
// roaming application data, in a "Kelvaro" folder. Earlier versions passed the bare name to
// the profile functions, which put it in the Windows directory. A 32-bit program without a
// manifest, run without administrator rights, had that write redirected by Windows into
// %LOCALAPPDATA%\VirtualStore\<Windows directory without its drive>; a 64-bit program or one
// with a manifest is never redirected and sees only the Windows directory's own file. So the
// redirected copy is looked for first: it is the file such a user's settings went to.
//
// The folders come from the wide calls: a user's name outside the ANSI code page (a Polish name
// on a German Windows) would turn into "?" in an ANSI path, which names no folder.
#include "runtime/services/settings_files.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// `name` in `folder`, with one "\" between them also when the folder is a drive's root.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\')
        return folder + name;
    return folder + L"\\" + name;
}

// A shell folder by CSIDL, or "" when the system names none.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return path;
    return std::wstring();
}

// The roaming application-data folder, or "" when the system names none: the shell's folder,
// else the APPDATA variable.
std::wstring RoamingAppData() {
    std::wstring path = ShellFolder(CSIDL_APPDATA);
    if (!path.empty())
        return path;
    wchar_t variable[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"APPDATA", variable, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return variable;
    return std::wstring();
}

std::wstring WindowsDirectory() {
    wchar_t directory[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(directory, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return directory;
}

// Where file virtualisation puts a file of the Windows directory: the local application-data
// folder's "VirtualStore" followed by the directory's path without its drive ("C:\Windows"
// gives "...\VirtualStore\Windows"). "" when either folder is unknown or the Windows directory
// is not on a drive letter.
std::wstring VirtualStoreFile(const std::wstring& windows, const std::wstring& name) {
    if (windows.size() < 3 || windows[1] != L':' || windows[2] != L'\\')
        return std::wstring();
    std::wstring local = ShellFolder(CSIDL_LOCAL_APPDATA);
    if (local.empty())
        return std::wstring();
    return InFolder(local + L"\\VirtualStore" + windows.substr(2), name);
}

// Whether an old file may hold settings: a file is there, or what is there cannot even be
// looked at. A folder of that name or nothing at all holds none.
bool MayHoldSettings(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring SettingsFolder() {
    std::wstring appData = RoamingAppData();
    return appData.empty() ? appData : InFolder(appData, L"Kelvaro");
}

std::wstring OldSettingsFile(const std::wstring& name) {
    std::wstring windows = WindowsDirectory();
    if (windows.empty())
        return std::wstring();
    std::wstring redirected = VirtualStoreFile(windows, name);
    if (!redirected.empty() && MayHoldSettings(redirected))
        return redirected;
    std::wstring own = InFolder(windows, name);
    return MayHoldSettings(own) ? own : std::wstring();
}

bool IsFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
