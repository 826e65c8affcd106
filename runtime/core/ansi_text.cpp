// Texts between the program's ANSI code page and UTF-16, both ways through CP_ACP: the code
// page the "A" calls use, so a text converted here and handed to a "W" call means what it
// meant to the "A" call.
#include "runtime/core/ansi_text.h"

#include <windows.h>

std::wstring WideFromAnsi(const char* text) {
    if (!text || !*text)
        return std::wstring();
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 1)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], size);
    wide.resize(static_cast<std::size_t>(size) - 1);  // without the NUL
    return wide;
}

std::string AnsiFromWide(const wchar_t* text, std::size_t count) {
    if (!text || count == 0)
        return std::string();
    int length = static_cast<int>(count);
    int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &ansi[0], size, nullptr, nullptr);
    return ansi;
}
