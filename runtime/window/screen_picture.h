// A picture of the whole virtual screen, for the road following: the program thread asks, the
// interface thread copies what the screen shows into the sender's record.
#pragma once
#include "runtime/road/road_following.h"

// Program thread: one synchronous command (CMD_SCREEN_PICTURE). Fills `out` with the virtual
// screen as it shows right now, pixel (0, 0) at its top-left corner (left, top) in the
// coordinates of GetCursorPos. Layered windows (the line over the screen among them) are left
// out. False, with `out` empty, when the picture could not be taken.
bool TakeScreenPicture(ScreenPicture& out);

// Window-system start-up: registers the command. Interface thread.
void StartScreenPicture();
