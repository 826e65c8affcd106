// The main window "FENSTER" on the interface thread.
//
// The window keeps everything the program has drawn in a backing bitmap as large as the
// screen: the drawing operations paint the window's own DC (CS_OWNDC) and the memory DC that
// holds the bitmap alike, and WM_PAINT copies the invalid rectangle back from the bitmap, so
// repainting never needs the program thread. Whatever part of a window lies beyond the
// bitmap (a window larger than the screen measured at start-up) is painted white, the colour
// the bitmap starts with.
//
// The procedure first hands watched messages to the program thread (event_state), then
// handles its own messages; several of them wake a waiting program thread. In dialog mode the
// window is the current dialog window while it is active, so the message loop gives every
// message to IsDialogMessageA first (Tab, Enter, Esc). Moving or sizing the window suspends
// the program thread for the duration of the move loop; destroying it ends the program. A
// right-button release over the copy source opens the copy menu (runtime/window/text_copy.h);
// the system menu's switch item is handled in runtime/window/menu_switch.h. The key the program
// takes for the desktop while it needs it arrives as WM_HOTKEY and is counted
// (runtime/window/hot_key.h).
#include "runtime/window/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "runtime/core/runtime.h"
#include "runtime/core/system_folder.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/fonts.h"
#include "runtime/window/hot_key.h"
#include "runtime/window/menu_switch.h"
#include "runtime/window/overlay.h"
#include "runtime/window/screen_picture.h"
#include "runtime/window/text_copy.h"

namespace {

constexpr const char* kClassName = "FENSTER";
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_OWNDC | CS_BYTEALIGNWINDOW;
static_assert(kClassStyle == 0x2023, "the class style of \"FENSTER\"");
constexpr int kWindowExtraBytes = 30;
constexpr DWORD kCommonControlClasses =
    ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES;  // 0x11C
constexpr UINT kRedrawChildFlags = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME;
static_assert(kRedrawChildFlags == 0x405, "how the controls are redrawn after a clear");
// A themed button's hot-item change (the mouse moving over it) wakes nobody.
constexpr int kIgnoredNotifyCode = static_cast<int>(BCN_HOTITEMCHANGE);
static_assert(kIgnoredNotifyCode == -1249, "the one notification that never signals");

// Written by the program thread (the title also while the main window exists); read by the
// interface thread only in CMD_MAIN_WINDOW and WM_CREATE, while the program thread waits in
// SendMessageA.
MainWindowSettings g_settings;

// Written at WM_CREATE (while the program thread waits for CMD_MAIN_WINDOW) and at
// WM_DESTROY by the interface thread; read by the program thread's drawing operations.
std::atomic<HDC> g_windowDC{nullptr};
std::atomic<HDC> g_memoryDC{nullptr};
std::atomic<HDC> g_drawingTarget{nullptr};

// Interface thread only.
HBITMAP g_backingBitmap = nullptr;
HGDIOBJ g_memoryDCFirstBitmap = nullptr;  // the bitmap CreateCompatibleDC gave the memory DC
std::int32_t g_windowDialogMode = 0;
bool g_keyPending = false;
RECT g_moveRect = {};
bool g_hasManifest = false;

// --- message handlers -------------------------------------------------------------------

LRESULT OnCreate(HWND window) {
    g_windowDialogMode = g_settings.dialogMode;
    HDC windowDC = GetDC(window);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    g_backingBitmap = CreateCompatibleBitmap(windowDC, ScreenWidth(), ScreenHeight());
    g_memoryDCFirstBitmap = SelectObject(memoryDC, g_backingBitmap);
    RECT all = {0, 0, ScreenWidth(), ScreenHeight()};
    FillRect(memoryDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, windowDC);  // CS_OWNDC: the DC stays valid and keeps its selections
    g_keyPending = false;
    SelectObject(windowDC, GetStockObject(WHITE_BRUSH));
    SelectObject(memoryDC, GetStockObject(WHITE_BRUSH));
    SelectObject(windowDC, GetStockObject(BLACK_PEN));
    SelectObject(memoryDC, GetStockObject(BLACK_PEN));
    g_memoryDC.store(memoryDC);
    g_windowDC.store(windowDC);
    g_drawingTarget.store(windowDC);
    return 0;
}

// Copies the invalid rectangle from the backing bitmap; the part beyond the bitmap is white.
LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT& r = paint.rcPaint;
    RECT inside = {};
    RECT bitmap = {0, 0, g_backingBitmap ? ScreenWidth() : 0, g_backingBitmap ? ScreenHeight() : 0};
    if (IntersectRect(&inside, &r, &bitmap)) {
        BitBlt(dc, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top,
               g_memoryDC.load(), inside.left, inside.top, SRCCOPY);
    }
    if (!EqualRect(&inside, &r)) {
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RECT right = {std::max(r.left, bitmap.right), r.top, r.right, r.bottom};
        RECT below = {r.left, std::max(r.top, bitmap.bottom), std::min(r.right, bitmap.right),
                      r.bottom};
        if (right.left < right.right)
            FillRect(dc, &right, white);
        if (below.left < below.right && below.top < below.bottom)
            FillRect(dc, &below, white);
    }
    EndPaint(window, &paint);
    return 0;
}

// Stops the program thread first, so that it cannot be drawing into the memory DC while the
// bitmap and the DC are deleted; the bitmap is selected out before it is deleted.
LRESULT OnDestroy() {
    HDC memoryDC = g_memoryDC.exchange(nullptr);
    g_drawingTarget.store(nullptr);
    g_windowDC.store(nullptr);
    HANDLE program = ProgramThread();
    if (program) {
        TerminateThread(program, 0);
        WaitForSingleObject(program, 2000);  // TerminateThread does not wait for the end
    }
    if (memoryDC) {
        SelectObject(memoryDC, g_memoryDCFirstBitmap);
        DeleteObject(g_backingBitmap);
        DeleteDC(memoryDC);
    }
    g_backingBitmap = nullptr;
    g_memoryDCFirstBitmap = nullptr;
    PostQuitMessage(0);
    return 0;
}

LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!g_windowDialogMode)
        return DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
    SetCurrentDialogWindow(LOWORD(wParam) != WA_INACTIVE ? window : nullptr);
    return 0;
}

LRESULT OnSetFocus(HWND window) {
    if (GetForegroundWindow() != window)
        SetForegroundWindow(window);
    return 0;
}

LRESULT OnMouseActivate(HWND window) {
    SetFocus(window);
    return 0;
}

LRESULT OnEnterSizeMove(HWND window, WPARAM wParam, LPARAM lParam) {
    GetWindowRect(window, &g_moveRect);
    if (ProgramThread())
        SuspendThread(ProgramThread());
    return DefWindowProcA(window, WM_ENTERSIZEMOVE, wParam, lParam);
}

// A size change during the move is signalled with SetEvent: the program thread was suspended
// and is not waiting, and a pulse would be lost.
LRESULT OnExitSizeMove(HWND window, WPARAM wParam, LPARAM lParam) {
    if (ProgramThread())
        ResumeThread(ProgramThread());
    RECT now = {};
    GetWindowRect(window, &now);
    bool resized = now.right - now.left != g_moveRect.right - g_moveRect.left ||
                   now.bottom - now.top != g_moveRect.bottom - g_moveRect.top;
    if (resized) {
        SetInputEvent();
        Sleep(0);
    }
    return DefWindowProcA(window, WM_EXITSIZEMOVE, wParam, lParam);
}

LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam == SIZE_RESTORED || wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
        PulseInputEvent();
    }
    return DefWindowProcA(window, WM_SIZE, wParam, lParam);
}

// Notification codes in these ranges wake the program only in a program without a manifest.
// The bounds are the ranges' own numbers: only -549 has a name (TTN_LAST).
bool IsManifestSensitiveCode(int code) {
    return code <= -553 || (code >= -549 && code <= -11);
}

LRESULT OnNotify(LPARAM lParam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    int code = header ? static_cast<int>(header->code) : 0;
    if (code == kIgnoredNotifyCode)
        return 0;
    if (IsManifestSensitiveCode(code) && g_hasManifest)
        return 0;
    PulseInputEvent();
    return 0;
}

LRESULT OnHelp() {
    PulseInputEvent();
    return 0;
}

// The key gets no default processing; its WM_CHAR is recognised by the pending mark.
LRESULT OnKeyDown() {
    g_keyPending = true;
    PulseInputEvent();
    return 0;
}

LRESULT OnChar(LPARAM lParam) {
    bool fromPendingKey = g_keyPending && lParam != 0;
    g_keyPending = false;
    if (!fromPendingKey)
        PulseInputEvent();
    return 0;
}

// The dialog manager asks for the default button (DM_GETDEFID) when Enter is pressed: Enter
// moves the focus on to the next window and wakes the program thread.
static_assert(DM_GETDEFID == WM_USER, "the main window's one message in the WM_USER range");
LRESULT OnDefIdQuery(HWND window) {
    if (GetKeyState(VK_RETURN) < 0) {
        HWND focus = GetFocus();
        if (focus != window)
            SetFocus(GetWindow(focus, GW_HWNDNEXT));
        PulseInputEvent();
    }
    return 0;
}

LRESULT OnButtonDown(HWND window) {
    SetFocus(window);
    PulseInputEvent();
    return 0;
}

LRESULT OnTimer(WPARAM timerId) {
    if (timerId == TICK_TIMER_ID)
        PulseInputEvent();
    return 0;
}

// COMCTL32 is not one of the system's known libraries: imported by the program, a
// comctl32.dll beside it would be loaded before any code of ours runs. It is loaded from the
// system folder here and stays loaded for the whole run, as an import would, so later loads
// by its name (the application's own InitCommonControls call, other system libraries) find
// this copy. Without it the start-up goes on; the application's call then reports the library
// as missing.
void InitCommonControlClasses() {
    std::string path = SystemFolderFile("comctl32.dll");
    HMODULE comctl32 = path.empty() ? nullptr : LoadLibraryFile(path);
    if (!comctl32)
        return;
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Through void (*)(): the one function type any other converts to without a warning.
    auto init = reinterpret_cast<InitFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(comctl32, "InitCommonControlsEx")));
    if (!init)
        return;
    static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "dwSize is 8");
    static_assert(kCommonControlClasses == 0x11C, "bar, tab, up-down and date classes");
    INITCOMMONCONTROLSEX controls = {sizeof controls, kCommonControlClasses};
    init(&controls);
}

BOOL CALLBACK RedrawChild(HWND child, LPARAM) {
    RedrawWindow(child, nullptr, nullptr, kRedrawChildFlags);
    return TRUE;
}

// The window commands as the command channel hands them over.
void OnMainWindowCommand(LPARAM record) {
    ExecuteMainWindowCommand(reinterpret_cast<MainWindowCommand*>(record));
}

void OnCreateWindowCommand(LPARAM record) {
    ExecuteCreateWindow(reinterpret_cast<CreateWindowCommand*>(record));
}

}  // namespace

MainWindowSettings& WindowSettings() {
    return g_settings;
}
HDC DrawingTarget() {
    return g_drawingTarget.load();
}
HDC WindowDC() {
    return g_windowDC.load();
}
HDC MemoryDC() {
    return g_memoryDC.load();
}

int StartWindowSystem() {
    g_settings = MainWindowSettings();  // style, extended style, title, both flags
    SetMainWindow(nullptr);
    SetCurrentDialogWindow(nullptr);
    g_windowDC.store(nullptr);
    g_memoryDC.store(nullptr);
    g_drawingTarget.store(nullptr);
    ResetFonts();
    StartEventState();  // fields 0, input event, empty watch list and watch flag 0
    RegisterCommand(CMD_MAIN_WINDOW, OnMainWindowCommand);
    RegisterCommand(CMD_CREATE_WINDOW, OnCreateWindowCommand);
    StartOverlay();   // the line over the screen, made with the first line
    StartTextCopy();  // Ctrl+C and the copy menu
    StartScreenPicture();
    StartMenuSwitch();  // the switch item of the system menu, added by the program
    StartHotKey();      // a key taken for the desktop while the program needs it

    WNDCLASSA windowClass = {};
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = kWindowExtraBytes;
    windowClass.hInstance = RuntimeInstance();
    windowClass.hIcon = LoadIconA(RuntimeInstance(), "QUENDOR");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassA(&windowClass) == 0)
        ExitProcess(1);

    InitCommonControlClasses();

    g_hasManifest =
        FindResourceA(nullptr, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST) != nullptr;
    return 0;
}

int StopWindowSystem() {
    StopHotKey();
    StopOverlay();
    StopTextCopy();
    StopMenuSwitch();
    StopEventState();  // closes the input event, empties the watch list
    DeleteRuntimeFont();
    UnregisterClassA(kClassName, RuntimeInstance());
    return 0;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TakeWatchedMessage(message, wParam, lParam))
        return static_cast<LRESULT>(message);
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_PAINT:
            return OnPaint(window);
        case WM_ERASEBKGND:
            return 0;
        case WM_DESTROY:
            return OnDestroy();
        case WM_ACTIVATE:
            return OnActivate(window, wParam, lParam);
        case WM_SETFOCUS:
            return OnSetFocus(window);
        case WM_KILLFOCUS:
            return 0;
        case WM_MOUSEACTIVATE:
            return OnMouseActivate(window);
        case WM_PARENTNOTIFY:
            return 0;
        case WM_ENTERSIZEMOVE:
            return OnEnterSizeMove(window, wParam, lParam);
        case WM_EXITSIZEMOVE:
            return OnExitSizeMove(window, wParam, lParam);
        case WM_SIZE:
            return OnSize(window, wParam, lParam);
        case WM_NOTIFY:
            return OnNotify(lParam);
        case WM_HELP:
            return OnHelp();
        case WM_KEYDOWN:
            return OnKeyDown();
        case WM_CHAR:
            return OnChar(lParam);
        case DM_GETDEFID:
            return OnDefIdQuery(window);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return OnButtonDown(window);
        case WM_LBUTTONUP:
            return 0;
        case WM_RBUTTONUP:
            OfferCopyMenu(window, lParam);  // over the copy source only; no signal either way
            return 0;
        case WM_TIMER:
            return OnTimer(wParam);
        case WM_HOTKEY:
            CountHotKey(wParam);
            return 0;
        case WM_SYSCOMMAND:
            if (TakeMenuSwitchCommand(window, wParam))
                return 0;
            return DefWindowProcA(window, message, wParam, lParam);
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RedrawChildren(HWND window) {
    EnumChildWindows(window, RedrawChild, 0);
}

void ExecuteMainWindowCommand(MainWindowCommand* record) {
    if (!record)
        return;  // nothing to place
    HMENU menu = g_settings.noMenu == 0 ? LoadMenuA(RuntimeInstance(), "LEER") : nullptr;
    HWND window = CreateWindowExA(g_settings.exStyle, kClassName, g_settings.title.Data(),
                                  g_settings.style, record->x, record->y, record->width,
                                  record->height, nullptr, menu, RuntimeInstance(), nullptr);
    if (!window)
        ExitProcess(1);
    SetMainWindow(window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    delete record;
}
