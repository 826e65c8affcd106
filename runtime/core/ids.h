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
};

constexpr int32_t FIRST_CONTROL_ID = 1000;  // automatic control ids count up from here
constexpr unsigned TICK_TIMER_ID = 1;       // the timer whose ticks wake the program thread
#endif
