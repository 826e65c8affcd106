// The hand-over of window events to the program thread: the main window procedure writes a
// watched message raw into the event state and signals the input event; the program thread
// blocks in WaitForEvent, which clears the state first, and reads the fields afterwards.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>

#include "runtime/core/word.h"

// Program thread: reads of the last watched message since the last WaitForEvent (0 if none).
std::uint32_t WatchedMessage();
RtWord WatchedWParam();
RtWord WatchedLParam();

// Program thread: clears the three fields, then blocks until the input event is signalled.
void WaitForEvent();

// Program thread: adds each non-zero number to the watch list; a 0 empties the list at that
// point. Returns the previous watch flag (1 while the list is not empty).
std::int32_t WatchMessages(std::initializer_list<std::uint32_t> messages);

// Interface thread, first step of the main window procedure: a watched message is stored,
// the waiting program thread released, and true returned (the message is then finished).
bool TakeWatchedMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Interface thread signals. Pulse: releases the program thread only if it is waiting right
// now, otherwise the signal is dropped. Set: stays signalled until the next wait takes it.
void PulseInputEvent();
void SetInputEvent();

// Window-system start-up and teardown.
void StartEventState();  // fields 0, watch list empty, input event created
void StopEventState();   // input event closed, watch list emptied
