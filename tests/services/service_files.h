// Small file helpers shared by the service tests: the folders the tests use in the Wine
// prefix and direct reads of INI files, bypassing the settings store.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

inline std::string WindowsDirectory() {
    char path[MAX_PATH] = {};
    GetWindowsDirectoryA(path, sizeof path);
    return path;
}

inline std::string SystemDirectory() {
    char path[MAX_PATH] = {};
    GetSystemDirectoryA(path, sizeof path);
    return path;
}

inline std::string RoamingAppDataDirectory() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

inline std::string ProgramDirectory() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text = path;
    return text.substr(0, text.find_last_of("\\/"));
}

// A fresh folder under the temporary folder, named after this process.
inline std::string MakeTestDirectory(const char* stem) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    std::string path = std::string(temp) + stem + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

inline bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool DirectoryExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::string IniValue(const std::string& path, const char* section, const char* key,
                            const char* fallback = "<missing>") {
    char value[1024] = {};
    GetPrivateProfileStringA(section, key, fallback, value, sizeof value, path.c_str());
    return value;
}
