// The settings store: every read and write goes straight to the INI file through the Win32
// profile functions; nothing is kept between calls.
//
// Where a file lives: a file text with a directory ("\", "/" or ":") is used unchanged. A bare
// name such as "talvisk.ini" would land in the Windows directory, which a standard user cannot
// write, so a bare name is kept in the user's roaming application data, in a "Kelvaro" folder
// created on the first write. Until that file exists, reads still go to the bare name (the
// Windows directory), so settings saved there by earlier versions are found; the first write
// starts the new file as a copy of that old one, so the values not written yet stay too.
#include "runtime/services/settings.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "runtime/core/errors.h"

namespace {

constexpr DWORD kValueBuffer = 256;  // at most 255 characters come back

bool IsBareName(const RtString& file) {
    if (file.Size() == 0)
        return false;  // no name at all: handed on unchanged
    for (const char* p = file.Data(); *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            return false;
    }
    return true;
}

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
    if (IsBareName(file)) {
        std::string folder = SettingsFolder();
        if (!folder.empty()) {
            std::string path = folder + "\\" + file.Data();
            if (IsFile(path))
                return path;
        }
    }
    return file.Data();
}

// The path to write to. For a bare name this makes the folder and, the first time, copies
// the old file from the Windows directory; failures there show up as a failed write.
std::string WritePath(const RtString& file) {
    if (!IsBareName(file))
        return file.Data();
    std::string folder = SettingsFolder();
    if (folder.empty())
        return file.Data();
    CreateDirectoryA(folder.c_str(), nullptr);  // already there is fine
    std::string path = folder + "\\" + file.Data();
    if (!IsFile(path)) {
        std::string old = WindowsDirectoryFile(file);
        if (!old.empty() && IsFile(old) && CopyFileA(old.c_str(), path.c_str(), TRUE)) {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only original
        }
    }
    return path;
}

}  // namespace

RtString ReadSetting(RtString file, RtString section, RtString key) {
    char value[kValueBuffer] = {};
    std::string path = ReadPath(file);
    GetPrivateProfileStringA(section.Data(), key.Data(), "", value, kValueBuffer, path.c_str());
    return RtString(value);
}

void WriteSetting(RtString file, RtString section, RtString key, RtString value) {
    std::string path = WritePath(file);
    if (!WritePrivateProfileStringA(section.Data(), key.Data(), value.Data(), path.c_str())) {
        ReportWarning(ERR_WRITE, file);
    }
}
