// Calls into system libraries by library and function name. The function runs on the
// interface thread (CMD_CALL) while the program thread waits for its result.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "runtime/core/word.h"
#include "runtime/values/rt_string.h"

// Calls `function` of `library` with the first `count` of `args` (missing words are 0).
// Returns the low 32 bits of the function's result, or -1 when the library or function is
// missing (after the fatal report, if the error level lets it return) or count is outside
// 0..32.
std::int32_t CallExternal(RtString library, RtString function, std::int32_t count,
                          std::initializer_list<RtWord> args = {});
