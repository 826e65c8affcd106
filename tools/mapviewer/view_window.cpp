// The window class and procedure. The picture's bitmap stays selected into one memory device
// context for the window's life, and every paint copies the visible part of it with BitBlt;
// scrolling repaints the whole client area rather than moving pixels, so what shows is always
// exactly the picture at the scroll position. Closing the window ends the message loop.
#include "tools/mapviewer/view_window.h"

#include <algorithm>

#include "tools/mapviewer/panning.h"
#include "tools/mapviewer/placement.h"
#include "tools/mapviewer/scrolling.h"

namespace {

constexpr wchar_t kClassName[] = L"KelvaroKartenansicht";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

// Set when the window is made, released when it is destroyed; the window's thread only.
const Picture* gPicture = nullptr;
HDC gPictureDc = nullptr;
HGDIOBJ gPreviousBitmap = nullptr;

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    POINT at = ScrollPosition();
    int shownWidth = std::max(0, std::min<int>(client.right, gPicture->width - at.x));
    int shownHeight = std::max(0, std::min<int>(client.bottom, gPicture->height - at.y));
    BitBlt(dc, 0, 0, shownWidth, shownHeight, gPictureDc, at.x, at.y, SRCCOPY);
    HBRUSH workspace = GetSysColorBrush(COLOR_APPWORKSPACE);
    RECT right = {shownWidth, 0, client.right, client.bottom};
    RECT below = {0, shownHeight, shownWidth, client.bottom};
    FillRect(dc, &right, workspace);
    FillRect(dc, &below, workspace);
    EndPaint(window, &paint);
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleScrollMessage(window, message, wParam, lParam) ||
        HandlePanMessage(window, message, wParam, lParam))
        return 0;
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_SIZE:
            FitScrollBars(window);
            return 0;
        case WM_DESTROY:
            SelectObject(gPictureDc, gPreviousBitmap);
            DeleteDC(gPictureDc);
            gPictureDc = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateViewWindow(HINSTANCE instance, const Picture& picture, const wchar_t* title, int show) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ViewProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass))
        return nullptr;

    gPictureDc = CreateCompatibleDC(nullptr);
    if (!gPictureDc)
        return nullptr;
    gPreviousBitmap = SelectObject(gPictureDc, picture.bitmap);
    gPicture = &picture;
    SetPictureSize(picture.width, picture.height);

    RECT place = WindowPlace(picture.width, picture.height, kStyle, 0);
    HWND window = CreateWindowExW(0, kClassName, title, kStyle, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) {
        SelectObject(gPictureDc, gPreviousBitmap);
        DeleteDC(gPictureDc);
        gPictureDc = nullptr;
        return nullptr;
    }
    FitScrollBars(window);
    ShowWindow(window, show);
    UpdateWindow(window);
    return window;
}
