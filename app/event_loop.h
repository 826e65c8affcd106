// The measuring application's event loop: one pass per input event, checking in a fixed order
// for the close request, the four buttons and edits of the two scale fields.
#pragma once

[[noreturn]] void RunEventLoop();
