// The one table of message numbers, command ids, timer ids and resource ids shared by the
// runtime, the application and the resource script. windres reads only the #define part.
#pragma once

#define IDM_COPYRIGHT 32767 /* the one item of the menu "LEER" */

#ifndef RC_INVOKED
#include <cstdint>

// The command message the program thread sends to the command window: wParam is a command
// id, lParam the command's record (or a plain number for CMD_SLEEP).
constexpr unsigned MSG_COMMAND = 0x8001;  // WM_APP + 1

enum CommandId : unsigned {
    CMD_MAIN_WINDOW = 0xA001,    // record: MainWindowCommand, freed by the interface thread
    CMD_CREATE_WINDOW = 0xA002,  // record: CreateWindowCommand
    CMD_CALL = 0xA00B,           // record: CallCommand
    CMD_SLEEP = 0xA011,          // lParam: milliseconds, a signed count in the low 32 bits
    // The line over the screen (runtime/window/overlay.h); records owned by the sender.
    CMD_OVERLAY_BEGIN = 0xA020,  // record: OverlayPointCommand: a new path from this point
    CMD_OVERLAY_ADD = 0xA021,    // record: OverlayPointCommand: one more segment of the path
    CMD_OVERLAY_LINE = 0xA022,   // record: OverlayLineCommand: one straight line, replacing all
    CMD_OVERLAY_KEEP = 0xA023,   // lParam 0: what is shown stays until the next mouse press
    CMD_OVERLAY_CLEAR = 0xA024,  // lParam 0: hides the line and forgets it
    CMD_OVERLAY_PATH = 0xA025,   // record: OverlayPathCommand: a whole path at once, replacing all
    CMD_COPY_SOURCE = 0xA030,    // record: CopySourceCommand (runtime/window/text_copy.h)
    CMD_COPY_FAILURE = 0xA031,   // record: CopyFailureCommand (runtime/window/clipboard_text.h)

    // Records owned by the sender.
    CMD_SCREEN_PICTURE = 0xA040,  // record: ScreenPicture, filled (runtime/window/screen_picture.h)
    CMD_MENU_SWITCH = 0xA041,     // record: MenuSwitchCommand (runtime/window/menu_switch.h)
    // A key taken for the whole desktop while the program needs it (runtime/window/hot_key.h).
    CMD_HOT_KEY_TAKE = 0xA050,     // record: HotKeyCommand, owned by the sender
    CMD_HOT_KEY_RELEASE = 0xA051,  // lParam 0: gives the taken key back
};

// Posted by the overlay's mouse hook to the overlay window: a press came, the line may go.
constexpr unsigned MSG_OVERLAY_PRESS = 0x8002;  // WM_APP + 2
// The one item of the copy menu; TrackPopupMenu returns it instead of sending WM_COMMAND.
constexpr unsigned COPY_MENU_ITEM_ID = 1;
// The switch item of the main window's system menu. System-menu ids lie below 0xF000 (the
// system's own SC_ commands) and keep their low four bits zero, which the system uses itself.
constexpr unsigned MENU_SWITCH_ITEM_ID = 0x0110;
static_assert(MENU_SWITCH_ITEM_ID < 0xF000 && (MENU_SWITCH_ITEM_ID & 0xF) == 0,
              "a system-menu item id");

constexpr int32_t FIRST_CONTROL_ID = 1000;  // automatic control ids count up from here
constexpr unsigned TICK_TIMER_ID = 1;       // the timer whose ticks wake the program thread
constexpr int HOT_KEY_ID = 1;               // the main window's one hot key (WM_HOTKEY wParam)
#endif
