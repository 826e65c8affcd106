// File names without a folder, and libraries taken from the system folder only. The full path
// with LOAD_WITH_ALTERED_SEARCH_PATH works on every Windows the program runs on;
// LOAD_LIBRARY_SEARCH_SYSTEM32 would need an update on Windows 7.
#include "runtime/core/system_folder.h"

bool IsBareFileName(const char* text) {
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            return false;
    }
    return true;
}

std::string SystemFolderFile(const char* name) {
    if (!IsBareFileName(name))
        return std::string();
    char folder[MAX_PATH] = {};
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder)
        return std::string();
    std::string path = std::string(folder) + "\\" + name;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    return path;
}

HMODULE LoadLibraryFile(const std::string& path) {
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
