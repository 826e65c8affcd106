// Building the user interface from the program thread. The main-window options and title are
// settings that CMD_MAIN_WINDOW reads when it creates the window; the first placement sends
// that command, later ones move the window directly. Statics, edits and other controls are
// made on the interface thread through CMD_CREATE_WINDOW: the program thread fills a record on
// its own stack and blocks in SendMessageA until the interface thread has written the new
// handle into it. Placement, text reading and focus call USER32 directly from the program
// thread (its input is attached to the interface thread's).
#include "runtime/window/controls.h"

#include <cstddef>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/fonts.h"
#include "runtime/window/main_window.h"

namespace {

constexpr DWORD kStaticStyle = WS_CHILD | WS_VISIBLE;
static_assert(kStaticStyle == 0x50000000, "the statics' style word");
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
static_assert(kEditStyle == 0x50010080, "the edit fields' style word");
constexpr DWORD kEditExStyle = WS_EX_CLIENTEDGE;
static_assert(kEditExStyle == 0x200, "the edit fields' extended style");

constexpr int kEmptyTextGuess = 256;  // buffer size when the window reports no text length

// Fills a create-window record and has the interface thread create the window; explicitId 0
// leaves id and module to the runtime's counter and instance.
HWND SendCreate(std::int32_t explicitId, HWND parent, const RtString& className,
                const RtString& text, DWORD style, DWORD exStyle, std::int32_t x, std::int32_t y,
                std::int32_t width, std::int32_t height, std::int32_t id, HINSTANCE module) {
    CreateWindowCommand record{};
    record.explicitId = explicitId;
    record.style = style;
    record.exStyle = exStyle;
    record.className = className.Data();
    record.text = text.Data();
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.parent = parent;
    record.id = id;
    record.module = module;
    record.window = nullptr;
    SendCommand(CMD_CREATE_WINDOW, reinterpret_cast<LPARAM>(&record));
    return record.window;
}

}  // namespace

void SetWindowOptions(std::uint32_t options) {
    MainWindowSettings& settings = WindowSettings();
    settings.style = kMainStyleClassBit;
    if (options & OPTION_MINIMIZE_BOX)
        settings.style |= WS_MINIMIZEBOX;
    if (options & OPTION_SYSTEM_MENU)
        settings.style |= WS_SYSMENU;
    // The two flags are only ever set here, never cleared.
    if (options & OPTION_NO_MENU)
        settings.noMenu = 1;
    if (options & OPTION_DIALOG_MODE)
        settings.dialogMode = 1;
}

void SetWindowTitle(RtString title) {
    WindowSettings().title = title;
    if (HWND main = MainWindow())
        SetWindowTextA(main, title.Data());
}

void PlaceMainWindow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (x < 0 || y < 0)
        ReportWarning(ERR_NEGATIVE_SIZE);
    if (HWND main = MainWindow()) {
        PlaceWindow(main, x, y, width, height, 0);
        return;
    }
    // The interface thread frees the record after it has created the window.
    auto* record = new MainWindowCommand{x, y, width, height};
    SendCommand(CMD_MAIN_WINDOW, reinterpret_cast<LPARAM>(record));
}

void PlaceWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height, std::int32_t zorder) {
    if (x < 0 || y < 0)
        ReportWarning(ERR_NEGATIVE_SIZE);
    UINT flags = SWP_ASYNCWINDOWPOS;
    HWND insertAfter = HWND_TOP;
    if (zorder == -1) {
        insertAfter = HWND_TOPMOST;
    } else {
        flags |= SWP_NOZORDER;
    }
    SetWindowPos(window, insertAfter, x, y, width, height, flags);
}

HWND CreateStatic(HWND parent, RtString text, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) {
    return SendCreate(0, parent, "STATIC", text, kStaticStyle, 0, x, y, width, height, 0, nullptr);
}

HWND CreateEdit(HWND parent, RtString text, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height) {
    return SendCreate(0, parent, "EDIT", text, kEditStyle, kEditExStyle, x, y, width, height, 0,
                      nullptr);
}

HWND CreateControl(RtString className, RtString text, DWORD style, std::int32_t x, std::int32_t y,
                   std::int32_t width, std::int32_t height, HWND parent, std::int32_t id,
                   HINSTANCE module, DWORD exStyle) {
    return SendCreate(1, parent, className, text, style, exStyle, x, y, width, height, id, module);
}

void ExecuteCreateWindow(CreateWindowCommand* record) {
    if (!record)
        return;  // nothing to create
    std::int32_t id = record->id;
    HINSTANCE module = record->module;
    if (record->explicitId == 0) {
        id = TakeNextControlId();
        module = RuntimeInstance();
    }
    record->window =
        CreateWindowExA(record->exStyle, record->className, record->text, record->style, record->x,
                        record->y, record->width, record->height, record->parent,
                        reinterpret_cast<HMENU>(static_cast<RtWord>(id)), module, nullptr);
    // Also when the creation failed: the message then goes to window 0 and is lost.
    if (ControlFontSetting() == 1) {
        SendMessageA(record->window, WM_SETFONT, reinterpret_cast<WPARAM>(RuntimeFont()), TRUE);
    }
}

RtString GetText(HWND window) {
    // No window, no text. (Wine answers GetWindowTextA for a handle that is no window with two
    // bytes of whatever its buffer held.)
    if (!IsWindow(window))
        return RtString();
    std::size_t n = static_cast<std::size_t>(GetWindowTextLengthA(window));
    if (n == 0)
        n = kEmptyTextGuess;
    // Zero-filled, so the buffer is a terminated text even when GetWindowTextA copies nothing.
    std::vector<char> buffer(n + 4, '\0');
    GetWindowTextA(window, buffer.data(), static_cast<int>(n + 2));
    return RtString(buffer.data());
}

HWND SetFocusTo(HWND window) {
    return SetFocus(window);
}
