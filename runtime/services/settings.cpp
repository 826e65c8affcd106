// The settings store: every read and write goes straight to the INI file through the Win32
// profile functions; nothing is kept between calls.
//
// Where a file lives: a file text with a directory ("\", "/" or ":") is used unchanged. A bare
// name such as "talvisk.ini" would land in the Windows directory, which a standard user cannot
// write, so a bare name is kept in the user's roaming application data, in a "Kelvaro" folder
// created on the first write. Until that file exists, reads still go to the old file that
// earlier versions left (settings_files.cpp says where it is looked for), so their settings are
// found; the first write starts the new file as a copy of that old one, so the values not
// written yet stay too. When the old file is there but cannot be copied (unreadable, locked),
// no new file is started: one holding only the written key would hide every other value from
// then on. The write fails instead, with the usual warning, and the next write tries the copy
// again.
//
// Paths go to the wide ("W") calls, so a user's folder named outside the ANSI code page works;
// sections, keys and values are ANSI texts converted with the ANSI code page both ways. The
// profile functions write a file in the encoding it already has, and a new one in the ANSI code
// page, so the file holds the same bytes the "A" calls wrote and earlier versions still read it.
#include "runtime/services/settings.h"

#include <windows.h>

#include <string>

#include "runtime/core/ansi_text.h"
#include "runtime/core/errors.h"
#include "runtime/core/system_folder.h"
#include "runtime/services/settings_files.h"

namespace {

constexpr DWORD kValueBuffer = 256;  // at most 255 characters come back
constexpr std::size_t kValueLimit = kValueBuffer - 1;

// The path to read from: the application-data file once it exists, else the old file, else
// the file text.
std::wstring ReadPath(const RtString& file) {
    std::wstring text = WideFromAnsi(file.Data());
    if (!IsBareFileName(file.Data()))
        return text;
    std::wstring folder = SettingsFolder();
    if (!folder.empty()) {
        std::wstring path = folder + L"\\" + text;
        if (IsFile(path))
            return path;
    }
    std::wstring old = OldSettingsFile(text);
    return old.empty() ? text : old;
}

// Makes `path` a copy of `old`. The copy is made under a temporary name in the same folder
// and then moved into place, so a copy that breaks off never leaves a partial file that later
// reads would take for the settings. False when there is no complete copy at `path`.
bool CopyOldFile(const std::wstring& old, const std::wstring& folder, const std::wstring& path) {
    wchar_t temporary[MAX_PATH] = {};
    if (GetTempFileNameW(folder.c_str(), L"kv", 0, temporary) == 0)
        return false;
    if (!CopyFileW(old.c_str(), temporary, FALSE)) {
        DeleteFileW(temporary);
        return false;
    }
    SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);  // a read-only original
    if (!MoveFileExW(temporary, path.c_str(), 0)) {
        DeleteFileW(temporary);
        return IsFile(path);  // another instance started the file first: use that one
    }
    return true;
}

// The path to write to. For a bare name this makes the folder and, the first time, copies
// the old file. False when the old file exists but could not be copied: the write must not
// start a new file without the values kept in the old one.
bool WritePath(const RtString& file, std::wstring* path) {
    *path = WideFromAnsi(file.Data());
    if (!IsBareFileName(file.Data()))
        return true;
    std::wstring folder = SettingsFolder();
    if (folder.empty())
        return true;
    CreateDirectoryW(folder.c_str(), nullptr);  // already there is fine
    std::wstring name = *path;
    *path = folder + L"\\" + name;
    if (IsFile(*path))
        return true;
    std::wstring old = OldSettingsFile(name);
    if (old.empty())
        return true;  // nothing to keep: the write starts a new file
    return CopyOldFile(old, folder, *path);
}

}  // namespace

RtString ReadSetting(RtString file, RtString section, RtString key) {
    wchar_t value[kValueBuffer] = {};
    std::wstring path = ReadPath(file);
    DWORD n = GetPrivateProfileStringW(WideFromAnsi(section.Data()).c_str(),
                                       WideFromAnsi(key.Data()).c_str(), L"", value, kValueBuffer,
                                       path.c_str());
    // In a double-byte code page 255 characters can take more bytes: the text stays within
    // the 255 bytes the ANSI call gave, cut between characters.
    std::string text = AnsiFromWide(value, n);
    while (text.size() > kValueLimit && n > 0) text = AnsiFromWide(value, --n);
    return RtString(text.c_str());
}

void WriteSetting(RtString file, RtString section, RtString key, RtString value) {
    std::wstring path;
    if (!WritePath(file, &path) ||
        !WritePrivateProfileStringW(WideFromAnsi(section.Data()).c_str(),
                                    WideFromAnsi(key.Data()).c_str(),
                                    WideFromAnsi(value.Data()).c_str(), path.c_str())) {
        ReportWarning(ERR_WRITE, file);
    }
}
