// Texts between the program's ANSI code page and UTF-16. The runtime keeps its texts in the
// ANSI code page (RtString); paths that may hold any character, such as a user's folder named
// outside that code page, are handled in UTF-16 with the wide ("W") calls.
#pragma once
#include <cstddef>
#include <string>

// `text` (NUL-terminated, null gives "") converted from the ANSI code page.
std::wstring WideFromAnsi(const char* text);

// The first `count` characters of `text` in the ANSI code page; a character the code page
// lacks becomes the code page's default character ("?").
std::string AnsiFromWide(const wchar_t* text, std::size_t count);
