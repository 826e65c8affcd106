// Enter and Backspace while a route is measured click by click: taken for the whole desktop
// from the release of the starting press to the end, as the space bar is (app/pause_key.h),
// so that Enter ends the route and Backspace takes back its last point, and neither reaches
// another program meanwhile. At every other moment they are left alone.
#pragma once

// Program thread. Takes both keys; a key another program holds is simply not there.
void TakeWaypointKeys();
// True once for each press of Enter / Backspace not yet taken by an earlier call.
bool EnterPressed();
bool BackspacePressed();
// Every key taken for the measurement goes back with ReleasePauseKey (one command).
