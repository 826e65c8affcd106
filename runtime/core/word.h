// One machine word for every value that holds a handle, a pointer, a function address or an
// argument of an external call. The records between the two threads were laid out for 32-bit
// Windows, where all of these are 32 bits; on x86_64 they are 64. Plain numbers stay int32_t.
#pragma once
#include <cstdint>

using RtWord = std::intptr_t;
