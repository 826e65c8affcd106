// Handing work to other programs: opening a document or address through the shell, and
// finding a top-level window by the beginning of its title.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/word.h"
#include "runtime/values/rt_string.h"

RtWord RunDocument(RtString file, RtString verb, std::int32_t showMode);  // > 32 on success
HWND FindWindowByTitle(RtString prefix);  // case-insensitive prefix; empty prefix: first window
