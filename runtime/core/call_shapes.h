// The generic call: calls a function address with n machine words as its arguments, as the
// command channel does for a call by name. Portable (no windows.h), so the native and the
// 32-bit Linux builds run the same code that the Windows builds use.
#pragma once
#include <cstdint>

#include "runtime/core/word.h"

// The calling convention of the functions called: stdcall (the callee removes its arguments)
// on 32-bit x86, as every Win32 API function there; x86_64 has one convention per system, in
// which the caller removes the arguments, and needs no attribute.
#if defined(__i386__)
#define KELVARO_STDCALL __attribute__((stdcall))
#else
#define KELVARO_STDCALL
#endif

// The most words one call passes.
constexpr int kMaxCallArguments = 32;

// Calls `function` with the first `count` words of `args` as its arguments (word 0 is the first
// argument) and returns its result. The caller's stack and callee-saved registers stay intact
// whether the function removes its arguments, removes none or removes more or fewer bytes than
// were passed. A count outside 0..kMaxCallArguments, a null function or null words call nothing
// and return -1.
RtWord CallWithWords(RtWord function, std::int32_t count, const RtWord* args);
