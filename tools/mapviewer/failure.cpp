// The viewer's messages. Each names the file with its full path, says in plain words what is
// wrong with it and which pictures the viewer shows, and waits for OK; a copy goes to standard
// error for a script that started the viewer.
#include "tools/mapviewer/failure.h"

#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Kartenansicht";
constexpr wchar_t kFormats[] = L"PNG, JPEG, BMP, GIF oder TIFF";

// The message on one line, after the viewer's name, in UTF-8 on standard error: where a
// script that started the viewer reads it (under Wine a program started from a shell has
// the shell's standard error; on Windows it mostly has none, and nothing is written).
void WriteToStandardError(const std::wstring& text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    std::wstring line = std::wstring(kTitle) + L": ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\n')
            line += text[i];
        else if (i == 0 || text[i - 1] != L'\n')
            line += L' ';
    }
    line += L'\n';
    int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr,
                                   0, nullptr, nullptr);
    if (size <= 0)
        return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int Show(const std::wstring& text, int exitCode) {
    WriteToStandardError(text);
    MessageBoxW(nullptr, text.c_str(), kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return exitCode;
}

std::wstring FullPath(const wchar_t* path) {
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    DWORD written = GetFullPathNameW(path, needed, &full[0], nullptr);
    if (written == 0 || written >= needed)
        return path;
    full.resize(written);
    return full;
}

}  // namespace

int ReportUsage() {
    return Show(std::wstring(L"Bitte genau eine Bilddatei angeben:\n\n"
                             L"Kartenansicht.exe <Bilddatei>\n\n"
                             L"Die Kartenansicht zeigt ein Bild (") +
                    kFormats + L") in Originalgr\u00f6\u00dfe.",
                kExitUsage);
}

int ReportLoadFailure(LoadResult result, const wchar_t* path) {
    const std::wstring file = L"\n\n" + FullPath(path);
    switch (result) {
        case LoadResult::kMissing:
            return Show(L"Die Datei wurde nicht gefunden:" + file, kExitCannotOpen);
        case LoadResult::kUnreadable:
            return Show(
                L"Die Datei l\u00e4sst sich nicht \u00f6ffnen (kein Zugriff, oder ein "
                L"anderes Programm sperrt sie):" +
                    file,
                kExitCannotOpen);
        case LoadResult::kTooLarge:
            return Show(L"Das Bild ist zu gro\u00df f\u00fcr die Kartenansicht:" + file,
                        kExitNotShown);
        case LoadResult::kNoImaging:
            return Show(
                L"Die Bildbibliothek von Windows (Windows Imaging Component) fehlt; "
                L"ohne sie kann die Kartenansicht kein Bild zeigen:" +
                    file,
                kExitNoViewer);
        case LoadResult::kNotPicture:
        case LoadResult::kOk:  // not a failure; never passed here
        default:
            return Show(std::wstring(L"Die Datei ist kein Bild, das die Kartenansicht zeigen "
                                     L"kann (") +
                            kFormats + L"):" + file,
                        kExitNotShown);
    }
}

int ReportNoWindow() {
    return Show(L"Das Fenster der Kartenansicht l\u00e4sst sich nicht \u00f6ffnen.", kExitNoViewer);
}
