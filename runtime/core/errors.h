// Error level and error reports: German message boxes whose title is the error text of a
// code followed by a detail. The level decides whether a report shows and whether the
// program ends (-1 nothing, 0 fatal only, 1 warnings with OK/Cancel, 2 warnings are fatal).
#pragma once
#include <cstdint>

#include "runtime/values/rt_string.h"

enum ErrorCode : std::int32_t {
    ERR_NEGATIVE_SIZE = 223,
    ERR_BITMAP_LOAD = 228,
    ERR_NEEDS_WINDOW = 237,
    ERR_DLL_LOAD = 247,
    ERR_DLL_FUNCTION = 248,
    ERR_WRITE = 303,
};

void SetErrorLevel(std::int32_t level);
std::int32_t ErrorLevel();
const char* ErrorText(std::int32_t code);  // "" for a code not in the table

// Fatal: returns only at error level -1, otherwise ends the program thread.
void ReportError(std::int32_t code, RtString detail = RtString());
// Warning: returns unless the level or the user (Cancel) ends the program.
void ReportWarning(std::int32_t code, RtString detail = RtString());
