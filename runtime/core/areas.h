// Memory areas: zero-filled blocks tied to an application variable that holds the block's
// address, for buffers handed to system functions. Program thread only.
#pragma once
#include <cstdint>

#include "runtime/core/word.h"

void AllocArea(RtWord* variable, std::int32_t size);  // frees the variable's previous block
void FreeArea(RtWord* variable);
void ClearAreaRegistry();  // at shutdown: forgets every entry, frees nothing
