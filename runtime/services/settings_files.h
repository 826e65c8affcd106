// Where the settings store keeps a file given by bare name, and where earlier versions left
// theirs. All paths are UTF-16: a user's folders may be named outside the ANSI code page.
#pragma once
#include <string>

// The user's roaming application-data folder with "\Kelvaro" added, or "" when the system
// names no such folder. The folder itself is not created here.
std::wstring SettingsFolder();

// The old settings file of the bare name `name`, the one the first write in the
// application-data folder starts from: the Windows directory's file as seen through file
// virtualisation (in %LOCALAPPDATA%\VirtualStore) when that copy is there, else the Windows
// directory's own file. "" when neither place may hold settings.
std::wstring OldSettingsFile(const std::wstring& name);

// Whether `path` is a file (not a folder, not missing).
bool IsFile(const std::wstring& path);
