// The space bar while a path is measured: taken for the whole desktop from the release of the
// starting press to the stop, so that its presses pause and resume the measurement and reach
// no other program (a browser showing the map does not scroll). At every other moment it is
// left alone: it presses Kelvaro's focused button and reaches other programs as usual.
#pragma once

// Program thread. Takes the space bar; false when another program holds it (the measurement
// then runs without a pause).
bool TakePauseKey();
// Gives it back at once; does nothing when it is not taken. Every way out of a measurement
// (the stop, the end of the program) calls it.
void ReleasePauseKey();
// True once for each press of the taken space bar not yet taken by an earlier call.
bool PauseKeyPressed();
