// The yardstick for Kelvaro's start-up time and memory: the smallest Win32 program that opens
// one window of Kelvaro's size, centred and topmost, and runs a message loop until the window
// is closed. scripts/bench-app.sh starts both programs the same way and compares them. The
// end-to-end tests use it as "some other program's window": its command line, when given,
// becomes the window title, and the window then opens in the top-left corner, not topmost,
// out of the way of the measuring window.
#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "MINIMAL";
    if (!RegisterClassA(&windowClass))
        return 1;
    // The title may arrive quoted, as one argument.
    std::string title = commandLine ? commandLine : "";
    if (title.size() >= 2 && title.front() == '"' && title.back() == '"')
        title = title.substr(1, title.size() - 2);
    bool other = !title.empty();
    if (!other)
        title = "Minimal";
    int width = 320, height = 200;
    int x = other ? 0 : GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    int y = other ? 0 : GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    HWND window =
        CreateWindowExA(WS_EX_TOOLWINDOW | (other ? 0 : WS_EX_TOPMOST), "MINIMAL", title.c_str(),
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, width,
                        height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
