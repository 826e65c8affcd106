// The settings store: every read and write goes straight to the INI file through the Win32
// profile functions; nothing is kept between calls.
//
// Where a file lives: a file text with a directory ("\", "/" or ":") is used unchanged. A bare
// name such as "talvisk.ini" would land in the Windows directory, which a standard user cannot
// write, so a bare name is kept in the user's roaming application data, in a "Kelvaro" folder
// created on the first write. Until that file exists, reads still go to the bare name (the
// Windows directory), so settings saved there by earlier versions are found; the first write
// starts the new file as a copy of that old one, so the values not written yet stay too. When
// the old file is there but cannot be copied (unreadable, locked), no new file is started:
// one holding only the written key would hide every other value from then on. The write
// fails instead, with the usual warning, and the next write tries the copy again.
#include "runtime/services/settings.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "runtime/core/errors.h"
#include "runtime/core/system_folder.h"

namespace {

constexpr DWORD kValueBuffer = 256;  // at most 255 characters come back

// The user's roaming application-data folder, or "" when the system names none.
std::string RoamingAppData() {
    char path[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)) &&
        path[0] != '\0') {
        return path;
    }
    char variable[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("APPDATA", variable, sizeof variable);
    if (n > 0 && n < sizeof variable)
        return variable;
    return std::string();
}

std::string SettingsFolder() {
    std::string appData = RoamingAppData();
    return appData.empty() ? appData : appData + "\\Kelvaro";
}

bool IsFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The same bare name in the Windows directory, where the profile functions put it.
std::string WindowsDirectoryFile(const RtString& file) {
    char directory[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryA(directory, sizeof directory);
    if (n == 0 || n >= sizeof directory)
        return std::string();
    return std::string(directory) + "\\" + file.Data();
}

// The path to read from: the application-data file once it exists, else the file text.
std::string ReadPath(const RtString& file) {
    if (IsBareFileName(file.Data())) {
        std::string folder = SettingsFolder();
        if (!folder.empty()) {
            std::string path = folder + "\\" + file.Data();
            if (IsFile(path))
                return path;
        }
    }
    return file.Data();
}

// Whether an old file may hold settings: a file is there, or what is there cannot even be
// looked at. A folder of that name or nothing at all holds none.
bool MayHoldSettings(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes `path` a copy of `old`. The copy is made under a temporary name in the same folder
// and then moved into place, so a copy that breaks off never leaves a partial file that later
// reads would take for the settings. False when there is no complete copy at `path`.
bool CopyOldFile(const std::string& old, const std::string& folder, const std::string& path) {
    char temporary[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "kv", 0, temporary) == 0)
        return false;
    if (!CopyFileA(old.c_str(), temporary, FALSE)) {
        DeleteFileA(temporary);
        return false;
    }
    SetFileAttributesA(temporary, FILE_ATTRIBUTE_NORMAL);  // a read-only original
    if (!MoveFileExA(temporary, path.c_str(), 0)) {
        DeleteFileA(temporary);
        return IsFile(path);  // another instance started the file first: use that one
    }
    return true;
}

// The path to write to. For a bare name this makes the folder and, the first time, copies
// the old file from the Windows directory. False when the old file exists but could not be
// copied: the write must not start a new file without the values kept in the old one.
bool WritePath(const RtString& file, std::string* path) {
    *path = file.Data();
    if (!IsBareFileName(file.Data()))
        return true;
    std::string folder = SettingsFolder();
    if (folder.empty())
        return true;
    CreateDirectoryA(folder.c_str(), nullptr);  // already there is fine
    *path = folder + "\\" + file.Data();
    if (IsFile(*path))
        return true;
    std::string old = WindowsDirectoryFile(file);
    if (old.empty() || !MayHoldSettings(old))
        return true;  // nothing to keep: the write starts a new file
    return CopyOldFile(old, folder, *path);
}

}  // namespace

RtString ReadSetting(RtString file, RtString section, RtString key) {
    char value[kValueBuffer] = {};
    std::string path = ReadPath(file);
    GetPrivateProfileStringA(section.Data(), key.Data(), "", value, kValueBuffer, path.c_str());
    return RtString(value);
}

void WriteSetting(RtString file, RtString section, RtString key, RtString value) {
    std::string path;
    if (!WritePath(file, &path) ||
        !WritePrivateProfileStringA(section.Data(), key.Data(), value.Data(), path.c_str())) {
        ReportWarning(ERR_WRITE, file);
    }
}
