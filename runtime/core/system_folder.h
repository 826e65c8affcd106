// File names without a folder, and libraries taken from the system folder only.
//
// A library given by bare name is looked for in the program's folder before the system folder
// (unless it is one of the system's known libraries). A file with a system library's name left
// beside the program (a download folder, an unpacked archive) would be loaded in place of the
// system's and run its code inside the program. The runtime therefore loads the system
// libraries it needs by their full path in the system folder.
#pragma once
#include <windows.h>

#include <string>

// Whether `text` is a file name without any folder: not empty, no "\", "/" or ":".
bool IsBareFileName(const char* text);

// The full path of the file `name` (a bare file name) in the system folder, or "" when the
// system folder holds no file of that name.
std::string SystemFolderFile(const char* name);

// Loads the library file at `path`, a full path such as SystemFolderFile gives. The libraries
// it imports are looked for in its own folder first, so a system library's come from the
// system folder too. Null when it cannot be loaded.
HMODULE LoadLibraryFile(const std::string& path);
