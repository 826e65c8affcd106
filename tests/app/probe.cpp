// kelvaro_probe: reads the windows of the desktop it runs on the way a person's inspection
// tools would, and prints what it finds as one JSON object. The end-to-end tests start it
// inside Kelvaro's Wine virtual desktop, so it sees the same windows as the program (a plain
// `wine kelvaro_probe.exe` lands on another desktop and sees none of them).
//
//   kelvaro_probe [--out FILE] REQUEST...
//   kelvaro_probe --serve DIR
//     top                  every top-level window: handle, title, class, rect, styles, pid
//     children:HWND        the children of a window (rects in that window's client coordinates)
//     children+fonts:HWND  the same with each child's font, read inside the program by a hook
//                          DLL (so only asked for when needed)
//     focus:HWND           the window that has the keyboard focus in HWND's thread
//     point:X,Y            the window under a screen point
//     pixels:X,Y[;X,Y...]  screen pixel colours as "#rrggbb"
//     window:HWND          one window's record
//     send:HWND,MSG        the raw result of sending a message without arguments
//     settext:HWND,TEXT    sets a window's text as another program would (WM_SETTEXT; an edit
//                          field then tells its parent of the change as after typing)
//     metrics:N            GetSystemMetrics(N)
//     watch:HWND,MS        how often a window's text changes within MS milliseconds
//     syscolor:N           GetSysColor(N) as "#rrggbb"
//     lastsysitem:HWND     the last item of a window's system menu: {"text", "checked"}, read
//                          inside the program by the hook DLL
//     clipboard            the clipboard's text: {"ansi": CF_TEXT, "unicode": CF_UNICODETEXT},
//                          each null when the clipboard holds no such format
//     setclipboard:TEXT    puts TEXT on the clipboard as CF_TEXT only (the system offers the
//                          other text formats from it), as another program's copy would
//     holdclipboard:MS     opens the clipboard and keeps it open MS milliseconds from a thread
//                          of its own, as a program slow to let go would; answers {"held": 1}
//                          once it is open, {"held": 0} when it could not be opened
//
// Each request's answer is stored under the request text. Texts are the ANSI bytes the window
// holds, each byte written as one \u00XX character, so the reader can decode them with the
// code page it expects (Windows-1252 here). With --out the JSON goes into FILE (written
// whole, then renamed into place), because a program started inside a virtual desktop may
// have no stdout that reaches the caller.
//
// --serve keeps one probe running, so a test does not pay a process start per question: it
// watches DIR for "<name>.req" files (one request per line), answers each into "<name>.json"
// and deletes the request; it ends when a file "stop" appears in DIR.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Code units as a JSON string, every unit outside printable ASCII as \uXXXX. Bytes of an
// ANSI text come out as one \u00XX character each; UTF-16 units come out exactly, surrogate
// pairs included.
template <typename Unit>
std::string QuoteUnits(const Unit* units, std::size_t count) {
    std::string out = "\"";
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned unit = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || unit >= 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
            out += buffer;
        } else {
            out += static_cast<char>(unit);
        }
    }
    return out + "\"";
}

std::string Quote(const std::string& bytes) {
    return QuoteUnits(bytes.data(), bytes.size());
}

std::string QuoteWide(const wchar_t* text) {
    return QuoteUnits(text, std::wcslen(text));
}

std::string Number(long long value) {
    return std::to_string(value);
}

std::string Handle(HWND window) {
    return Number(static_cast<long long>(reinterpret_cast<UINT_PTR>(window)));
}

std::string Rect(const RECT& r) {
    return "[" + Number(r.left) + "," + Number(r.top) + "," + Number(r.right) + "," +
           Number(r.bottom) + "]";
}

std::string TextOf(HWND window) {
    // WM_GETTEXT works across processes for every window class, unlike GetWindowTextA,
    // which answers only the caption for windows of other processes.
    char buffer[1024] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 2000, &copied)) {
        GetWindowTextA(window, buffer, sizeof buffer);
    }
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::string ClassOf(HWND window) {
    char buffer[256] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

// Has kelvaro_probe_hook.dll's hook run in the window's thread for one WM_NULL with the
// marker; "" when it did, otherwise the error as JSON.
std::string RunHook(HWND window, WPARAM marker) {
    static HMODULE dll = LoadLibraryA("kelvaro_probe_hook.dll");
    static auto hook = dll ? reinterpret_cast<HOOKPROC>(
                                 reinterpret_cast<void*>(GetProcAddress(dll, "ProbeFontHook")))
                           : nullptr;
    if (!hook)
        return "{\"error\":\"no hook dll\"}";
    HHOOK installed =
        SetWindowsHookExA(WH_CALLWNDPROC, hook, dll, GetWindowThreadProcessId(window, nullptr));
    if (!installed)
        return "{\"error\":" + Number(GetLastError()) + "}";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, marker, static_cast<LPARAM>(marker), SMTO_ABORTIFHUNG,
                        5000, &ignored);
    UnhookWindowsHookEx(installed);
    return "";
}

// The last item of another process's window's system menu, read through the hook DLL.
std::string LastSystemMenuItem(HWND window) {
    const std::string error = RunHook(window, 0x4B50534D);
    if (!error.empty())
        return error;
    auto done = reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.MenuDone"));
    if (done != 1)
        return done == 2 ? "null" : "{\"error\":\"hook did not run\"}";
    auto checked = reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.MenuChecked"));
    auto atom =
        static_cast<ATOM>(reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.MenuText")));
    char text[256] = {};
    GlobalGetAtomNameA(atom, text, sizeof text);
    GlobalDeleteAtom(atom);
    return "{\"text\":" + Quote(text) + ",\"checked\":" + (checked ? "true" : "false") + "}";
}

// The font of a control of another process, read through kelvaro_probe_hook.dll (see there);
// "null" when the control has no font of its own or the hook could not run.
std::string FontThroughHook(HWND window) {
    const std::string error = RunHook(window, 0x4B50464E);
    if (!error.empty())
        return error;
    auto done = reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.Done"));
    if (done != 1)
        return done == 2 ? "null" : "{\"error\":\"hook did not run\"}";
    auto height = reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.Height"));
    auto weight = reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.Weight"));
    auto atom =
        static_cast<ATOM>(reinterpret_cast<INT_PTR>(RemovePropA(window, "KelvaroProbe.Face")));
    char face[LF_FACESIZE + 1] = {};
    GlobalGetAtomNameA(atom, face, sizeof face);
    GlobalDeleteAtom(atom);
    return "{\"face\":" + Quote(face) + ",\"height\":" + Number(static_cast<int>(height)) +
           ",\"weight\":" + Number(static_cast<int>(weight)) + "}";
}

std::string FontOf(HWND window) {
    DWORD_PTR font = 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId())
        return FontThroughHook(window);  // Wine answers 0 to WM_GETFONT from another process
    SendMessageTimeoutA(window, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 2000, &font);
    if (!font)
        return "null";
    LOGFONTA lf = {};
    if (!GetObjectA(reinterpret_cast<HFONT>(font), sizeof lf, &lf))
        return "{\"handle\":" + Number(static_cast<long long>(font)) + "}";
    return "{\"handle\":" + Number(static_cast<long long>(font)) +
           ",\"face\":" + Quote(lf.lfFaceName) + ",\"height\":" + Number(lf.lfHeight) +
           ",\"weight\":" + Number(lf.lfWeight) + "}";
}

// The fields every window record carries.
std::string WindowRecord(HWND window, HWND clientOf, bool withFont = false) {
    RECT r = {};
    GetWindowRect(window, &r);
    if (clientOf) {
        MapWindowPoints(HWND_DESKTOP, clientOf, reinterpret_cast<POINT*>(&r), 2);
    }
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(window, &pid);
    LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};  // the client area's top-left corner on the screen
    ClientToScreen(window, &origin);
    std::string s = "{\"hwnd\":" + Handle(window) + ",\"class\":" + Quote(ClassOf(window)) +
                    ",\"text\":" + Quote(TextOf(window)) + ",\"rect\":" + Rect(r) +
                    ",\"client\":" + Rect(client) + ",\"origin\":[" + Number(origin.x) + "," +
                    Number(origin.y) + "]" +
                    ",\"style\":" + Number(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))) +
                    ",\"exstyle\":" + Number(static_cast<DWORD>(exStyle)) +
                    ",\"topmost\":" + ((exStyle & WS_EX_TOPMOST) ? "true" : "false") +
                    ",\"visible\":" + (IsWindowVisible(window) ? "true" : "false") +
                    ",\"id\":" + Number(GetDlgCtrlID(window)) + ",\"pid\":" + Number(pid) +
                    ",\"tid\":" + Number(tid) +
                    ",\"parent\":" + Handle(GetAncestor(window, GA_PARENT));
    if (withFont)
        s += ",\"font\":" + FontOf(window);
    return s + "}";
}

BOOL CALLBACK CollectTop(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

struct ChildList {
    HWND parent;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
    auto* list = reinterpret_cast<ChildList*>(data);
    if (GetParent(window) == list->parent)  // direct children only, in z (creation) order
        list->windows.push_back(window);
    return TRUE;
}

HWND ParseHandle(const std::string& text) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text.c_str(), nullptr, 0)));
}

// The clipboard may be held by another program for a moment.
bool OpenClipboardSoon() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(20);
    }
    return false;
}

std::string ClipboardText() {
    if (!OpenClipboardSoon())
        return "{\"error\":\"clipboard busy\"}";
    std::string ansi = "null", unicode = "null";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            ansi = Quote(bytes);
            GlobalUnlock(data);
        }
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            unicode = QuoteWide(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return "{\"ansi\":" + ansi + ",\"unicode\":" + unicode + "}";
}

bool PutClipboardText(const std::string& text) {
    if (!OpenClipboardSoon())
        return false;
    bool ok = false;
    if (EmptyClipboard()) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        if (char* bytes = memory ? static_cast<char*>(GlobalLock(memory)) : nullptr) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_TEXT, memory) != nullptr;
        }
        if (memory && !ok)
            GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

struct Hold {
    DWORD ms;
    HANDLE opened;  // set once the clipboard is open (or could not be opened)
    bool held;
};

DWORD WINAPI HoldClipboard(void* data) {
    auto* hold = static_cast<Hold*>(data);
    const DWORD ms = hold->ms;
    hold->held = OpenClipboardSoon();
    const bool held = hold->held;
    SetEvent(hold->opened);  // `hold` belongs to the asker from here on
    if (held) {
        Sleep(ms);
        CloseClipboard();
    }
    return 0;
}

std::string HoldClipboardFor(DWORD ms) {
    Hold hold = {ms, CreateEventA(nullptr, TRUE, FALSE, nullptr), false};
    HANDLE thread =
        hold.opened ? CreateThread(nullptr, 0, HoldClipboard, &hold, 0, nullptr) : nullptr;
    if (thread) {
        WaitForSingleObject(hold.opened, INFINITE);
        CloseHandle(thread);
    }
    if (hold.opened)
        CloseHandle(hold.opened);
    return hold.held ? "{\"held\":1}" : "{\"held\":0}";
}

std::string Answer(const std::string& request) {
    std::string name = request.substr(0, request.find(':'));
    std::string arg =
        request.find(':') == std::string::npos ? "" : request.substr(request.find(':') + 1);
    if (name == "top") {
        std::vector<HWND> windows;
        EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&windows));
        std::string s = "[";
        for (size_t i = 0; i < windows.size(); ++i)
            s += (i ? "," : "") + WindowRecord(windows[i], nullptr);
        return s + "]";
    }
    if (name == "window") {
        HWND window = ParseHandle(arg);
        return IsWindow(window) ? WindowRecord(window, nullptr) : "null";
    }
    if (name == "children" || name == "children+fonts") {
        ChildList list{ParseHandle(arg), {}};
        if (!IsWindow(list.parent))
            return "null";
        EnumChildWindows(list.parent, CollectChild, reinterpret_cast<LPARAM>(&list));
        std::string s = "[";
        for (size_t i = 0; i < list.windows.size(); ++i)
            s += (i ? "," : "") +
                 WindowRecord(list.windows[i], list.parent, name == "children+fonts");
        return s + "]";
    }
    if (name == "focus") {
        HWND window = ParseHandle(arg);
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        if (!IsWindow(window) ||
            !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
            return "null";
        return "{\"focus\":" + Handle(info.hwndFocus) + ",\"active\":" + Handle(info.hwndActive) +
               ",\"capture\":" + Handle(info.hwndCapture) + "}";
    }
    if (name == "send") {  // send:HWND,MSG  the raw result of a message without arguments
        unsigned long long window = 0;
        unsigned message = 0;
        if (std::sscanf(arg.c_str(), "%llu,%u", &window, &message) != 2)
            return "null";
        SetLastError(0);
        DWORD_PTR result = 0;
        LRESULT ok = SendMessageTimeoutA(reinterpret_cast<HWND>(static_cast<UINT_PTR>(window)),
                                         message, 0, 0, SMTO_NORMAL, 5000, &result);
        return "{\"ok\":" + Number(ok) + ",\"result\":" + Number(static_cast<long long>(result)) +
               ",\"error\":" + Number(GetLastError()) + "}";
    }
    if (name == "settext") {  // settext:HWND,TEXT  WM_SETTEXT from outside
        size_t comma = arg.find(',');
        if (comma == std::string::npos)
            return "null";
        HWND window = ParseHandle(arg.substr(0, comma));
        std::string text = arg.substr(comma + 1);
        DWORD_PTR result = 0;
        LRESULT ok =
            SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                SMTO_NORMAL, 5000, &result);
        return "{\"ok\":" + Number(ok) + ",\"result\":" + Number(static_cast<long long>(result)) +
               "}";
    }
    if (name == "watch") {  // watch:HWND,MS  counts changes of a window's text over MS ms
        unsigned long long window = 0;
        unsigned duration = 0;
        if (std::sscanf(arg.c_str(), "%llu,%u", &window, &duration) != 2)
            return "null";
        HWND target = reinterpret_cast<HWND>(static_cast<UINT_PTR>(window));
        // GetWindowTextA of another process's window reads the text the system keeps for it,
        // without sending the window a message, so the watched program is not disturbed.
        char last[256] = {};
        GetWindowTextA(target, last, sizeof last);
        long long changes = 0, polls = 0;
        DWORD start = GetTickCount();
        while (GetTickCount() - start < duration) {
            char now[256] = {};
            GetWindowTextA(target, now, sizeof now);
            ++polls;
            if (std::strcmp(now, last) != 0) {
                ++changes;
                std::strcpy(last, now);
            }
            Sleep(1);
        }
        return "{\"changes\":" + Number(changes) + ",\"polls\":" + Number(polls) +
               ",\"elapsed\":" + Number(GetTickCount() - start) + ",\"last\":" + Quote(last) + "}";
    }
    if (name == "clipboard")
        return ClipboardText();
    if (name == "setclipboard")
        return PutClipboardText(arg) ? "{\"ok\":1}" : "{\"ok\":0}";
    if (name == "holdclipboard")
        return HoldClipboardFor(static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 10)));
    if (name == "metrics")  // metrics:N  GetSystemMetrics(N)
        return Number(GetSystemMetrics(std::atoi(arg.c_str())));
    if (name == "syscolor") {  // syscolor:N  GetSysColor(N) as "#rrggbb"
        COLORREF c = GetSysColor(std::atoi(arg.c_str()));
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\"#%02x%02x%02x\"", GetRValue(c), GetGValue(c),
                      GetBValue(c));
        return buffer;
    }
    if (name == "lastsysitem")  // lastsysitem:HWND  the last item of its system menu
        return LastSystemMenuItem(ParseHandle(arg));
    if (name == "point") {
        POINT p = {};
        if (std::sscanf(arg.c_str(), "%ld,%ld", &p.x, &p.y) != 2)
            return "null";
        HWND window = WindowFromPoint(p);
        return window ? WindowRecord(window, nullptr) : "null";
    }
    if (name == "pixels") {
        HDC screen = GetDC(nullptr);
        std::string s = "[";
        size_t start = 0;
        bool first = true;
        while (start <= arg.size()) {
            size_t end = arg.find(';', start);
            if (end == std::string::npos)
                end = arg.size();
            long x = 0, y = 0;
            if (std::sscanf(arg.substr(start, end - start).c_str(), "%ld,%ld", &x, &y) == 2) {
                COLORREF c = GetPixel(screen, x, y);
                char buffer[16];
                if (c == CLR_INVALID)
                    std::snprintf(buffer, sizeof buffer, "null");
                else
                    std::snprintf(buffer, sizeof buffer, "\"#%02x%02x%02x\"", GetRValue(c),
                                  GetGValue(c), GetBValue(c));
                s += (first ? "" : ",") + std::string(buffer);
                first = false;
            }
            start = end + 1;
        }
        ReleaseDC(nullptr, screen);
        return s + "]";
    }
    return "{\"error\":" + Quote("unknown request " + request) + "}";
}

std::string AnswerAll(const std::vector<std::string>& requests) {
    std::string json = "{";
    for (size_t i = 0; i < requests.size(); ++i)
        json += (i ? "," : "") + Quote(requests[i]) + ":" + Answer(requests[i]);
    return json + "}\n";
}

bool WriteWhole(const std::string& path, const std::string& text) {
    std::string partial = path + ".part";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    written = (std::fclose(f) == 0) && written;
    return written && MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return lines;
    std::string current;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n' || c == '\r') {
            if (!current.empty())
                lines.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    if (!current.empty())
        lines.push_back(current);
    std::fclose(f);
    return lines;
}

int Serve(const std::string& dir) {
    for (;;) {
        if (GetFileAttributesA((dir + "\\stop").c_str()) != INVALID_FILE_ATTRIBUTES)
            return 0;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((dir + "\\*.req").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            std::vector<std::string> names;
            do {
                names.push_back(found.cFileName);
            } while (FindNextFileA(search, &found));
            FindClose(search);
            for (const std::string& name : names) {
                std::string request = dir + "\\" + name;
                std::string base = request.substr(0, request.size() - 4);
                WriteWhole(base + ".json", AnswerAll(ReadLines(request)));
                DeleteFileA(request.c_str());
            }
        }
        Sleep(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--serve")
        return Serve(argv[2]);
    std::string out;
    std::vector<std::string> requests;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            requests.push_back(a);
    }
    std::string json = AnswerAll(requests);
    if (out.empty()) {
        std::fputs(json.c_str(), stdout);
        return 0;
    }
    return WriteWhole(out, json) ? 0 : 2;
}
