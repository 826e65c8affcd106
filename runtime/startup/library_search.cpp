// Narrows the library search of the whole process (see library_search.h). The narrowing
// function is looked up by name, since Windows 7 has it only with KB2533623 and the program
// still starts there without it.
#include "runtime/startup/library_search.h"

#include <windows.h>

void SearchLibrariesInSystemFolderOnly() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto setDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDirectories)
        setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // An empty text takes the current folder out of the search order.
    SetDllDirectoryW(L"");
}
