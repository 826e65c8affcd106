// Handing work to other programs. RunDocument is one ShellExecuteA call with the shell's
// action named by the verb (an empty verb is the default action). FindWindowByTitle walks the
// top-level windows in the system's order and stops at the first whose title begins with the
// prefix, letter case ignored; titles of the program's own windows are fetched through the
// interface thread, which keeps handling sent messages meanwhile.
#include "runtime/services/shell.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

namespace {

// The search record, alive for one search on the caller's stack.
struct TitleSearch {
    const char* prefix;
    std::uint32_t prefixLength;
    HWND found;
};

bool TitleBegins(HWND window, const TitleSearch& search) {
    int n = GetWindowTextLengthA(window);
    if (n <= 0)
        n = 256;
    std::vector<char> title(static_cast<std::size_t>(n) + 4, '\0');
    GetWindowTextA(window, title.data(), n + 2);
    if (std::strlen(title.data()) < search.prefixLength)
        return false;
    return _strnicmp(title.data(), search.prefix, search.prefixLength) == 0;
}

BOOL CALLBACK CheckWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TitleSearch*>(data);
    if (search->prefixLength == 0 || TitleBegins(window, *search)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

RtWord RunDocument(RtString file, RtString verb, std::int32_t showMode) {
    HINSTANCE result = ShellExecuteA(nullptr, verb.Data(), file.Data(), nullptr, nullptr, showMode);
    return reinterpret_cast<RtWord>(result);
}

HWND FindWindowByTitle(RtString prefix) {
    TitleSearch search{prefix.Data(), prefix.Size(), nullptr};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
