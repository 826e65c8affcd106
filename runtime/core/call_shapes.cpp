// The generic call with 0 to kMaxCallArguments words.
//
// 32-bit x86: the words go through a thunk in assembly (call_words_i386.S). It keeps the stack
// pointer in a callee-saved register across the call and restores it from there, so a callee
// that removes more or fewer argument bytes than were passed (a function declared with other
// parameters, or a cdecl one that removes none) cannot move the caller's stack.
//
// Elsewhere the caller removes the arguments in every convention, so a table of call shapes
// made at compile time does: entry n casts the function address to a function of n word
// parameters and passes words 0..n-1.
#include "runtime/core/call_shapes.h"

#include <array>
#include <cstddef>
#include <utility>

#if defined(__i386__)

// call_words_i386.S. Called only with a valid request: a function, 0..kMaxCallArguments
// and words.
extern "C" RtWord kelvaro_call_words_i386(RtWord function, std::int32_t count, const RtWord* args);
static_assert(kMaxCallArguments * sizeof(RtWord) == 128,
              "the word area of call_words_i386.S holds kMaxCallArguments words");

namespace {

RtWord CallChecked(RtWord function, std::int32_t count, const RtWord* args) {
    return kelvaro_call_words_i386(function, count, args);
}

}  // namespace

#else

namespace {

using CallShape = RtWord (*)(RtWord function, const RtWord* args);

template <std::size_t>
using Word = RtWord;

template <std::size_t... I>
RtWord CallShapeWith(RtWord function, const RtWord* args, std::index_sequence<I...>) {
    using Function = RtWord(KELVARO_STDCALL*)(Word<I>...);
    (void)args;
    return reinterpret_cast<Function>(function)(args[I]...);
}

template <std::size_t N>
RtWord CallShapeOf(RtWord function, const RtWord* args) {
    return CallShapeWith(function, args, std::make_index_sequence<N>{});
}

template <std::size_t... N>
constexpr std::array<CallShape, sizeof...(N)> MakeCallShapes(std::index_sequence<N...>) {
    return {{&CallShapeOf<N>...}};
}

constexpr std::array<CallShape, kMaxCallArguments + 1> kCallShapes =
    MakeCallShapes(std::make_index_sequence<kMaxCallArguments + 1>{});

RtWord CallChecked(RtWord function, std::int32_t count, const RtWord* args) {
    return kCallShapes[static_cast<std::size_t>(count)](function, args);
}

}  // namespace

#endif

RtWord CallWithWords(RtWord function, std::int32_t count, const RtWord* args) {
    if (function == 0 || !args || count < 0 || count > kMaxCallArguments)
        return -1;
    return CallChecked(function, count, args);
}
