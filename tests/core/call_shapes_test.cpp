// The generic call in this build's calling convention: every count from 0 to 32 passes its
// words in order, a pointer argument is written through, bad requests make no call. On 32-bit
// x86 the callee removes its arguments, and a callee that removes the wrong number of bytes
// (declared with fewer or more parameters than were passed, or cdecl) must leave the caller
// intact: a probe in assembly calls CallWithWords with known values in the callee-saved
// registers and checks them and the stack pointer afterwards.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "runtime/core/call_shapes.h"

namespace {

// A word for argument i with bits set in every byte (on 64-bit builds also in the upper half),
// so a truncated, shifted or swapped argument shows.
RtWord PatternWord(std::size_t i) {
    return static_cast<RtWord>(static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ull) *
                               static_cast<std::uintptr_t>(i + 1));
}

// What a checker returns when every word matched: full width, unlike 1 + an index.
const RtWord kAllMatch = static_cast<RtWord>(~static_cast<std::uintptr_t>(0) - 0x1234);

template <std::size_t>
using Word = RtWord;

// A function of exactly sizeof...(I) word parameters: kAllMatch when parameter i is
// PatternWord(i) for every i, else 1 + the index of the first one that is not.
template <std::size_t... I>
RtWord KELVARO_STDCALL WordsInOrder(Word<I>... words) {
    const RtWord got[] = {words..., 0};
    for (std::size_t i = 0; i < sizeof...(I); ++i) {
        if (got[i] != PatternWord(i))
            return static_cast<RtWord>(i + 1);
    }
    return kAllMatch;
}

template <std::size_t... I>
RtWord WordsInOrderWith(std::index_sequence<I...>) {
    return reinterpret_cast<RtWord>(&WordsInOrder<I...>);
}

template <std::size_t... N>
std::array<RtWord, sizeof...(N)> CheckersFor(std::index_sequence<N...>) {
    return {{WordsInOrderWith(std::make_index_sequence<N>{})...}};
}

// Entry n: the checker of n parameters.
const std::array<RtWord, kMaxCallArguments + 1> kCheckers =
    CheckersFor(std::make_index_sequence<kMaxCallArguments + 1>{});

std::array<RtWord, kMaxCallArguments> PatternWords() {
    std::array<RtWord, kMaxCallArguments> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = PatternWord(i);
    return words;
}

RtWord KELVARO_STDCALL WriteThrough(RtWord address, RtWord value) {
    *reinterpret_cast<RtWord*>(address) = value;
    return 1;
}

int g_calls = 0;
RtWord KELVARO_STDCALL NoteCall() {
    ++g_calls;
    return 77;
}

TEST(CallWithWords, EveryCountPassesItsWordsInOrder) {
    const auto words = PatternWords();
    for (std::int32_t n = 0; n <= kMaxCallArguments; ++n)
        EXPECT_EQ(CallWithWords(kCheckers[n], n, words.data()), kAllMatch) << n << " words";
}

TEST(CallWithWords, ZeroWordsCallsOnceAndReturnsTheResult) {
    const int before = g_calls;
    const RtWord unused[1] = {PatternWord(0)};
    EXPECT_EQ(CallWithWords(reinterpret_cast<RtWord>(&NoteCall), 0, unused), 77);
    EXPECT_EQ(g_calls, before + 1);
}

TEST(CallWithWords, CalleeWritesThroughAPointerArgument) {
    RtWord target = 0;
    const RtWord args[2] = {reinterpret_cast<RtWord>(&target), PatternWord(5)};
    EXPECT_EQ(CallWithWords(reinterpret_cast<RtWord>(&WriteThrough), 2, args), 1);
    EXPECT_EQ(target, PatternWord(5));
}

TEST(CallWithWords, BadRequestsMakeNoCall) {
    struct Case {
        const char* what;
        bool nullFunction;
        std::int32_t count;
        bool nullWords;
    };
    const Case cases[] = {
        {"count 33", false, kMaxCallArguments + 1, false},
        {"count -1", false, -1, false},
        {"count INT32_MIN", false, INT32_MIN, false},
        {"count INT32_MAX", false, INT32_MAX, false},
        {"null function", true, 0, false},
        {"null words", false, 0, true},
    };
    const auto words = PatternWords();
    for (const Case& c : cases) {
        const int before = g_calls;
        const RtWord function = c.nullFunction ? 0 : reinterpret_cast<RtWord>(&NoteCall);
        EXPECT_EQ(CallWithWords(function, c.count, c.nullWords ? nullptr : words.data()), -1)
            << c.what;
        EXPECT_EQ(g_calls, before) << c.what;
    }
}

#if defined(__i386__)

// ---- 32-bit x86: callees that remove the wrong number of argument bytes -------------------

// Declared with two parameters, called with eight: removes 8 bytes of the 32 passed.
RtWord KELVARO_STDCALL TwoParameters(RtWord first, RtWord second) {
    return first * 10 + second;
}

// Declared with eight parameters, called with two: reads six words that were never passed,
// writes over all eight parameter slots (its own, as far as it knows) and removes 32 bytes.
RtWord KELVARO_STDCALL EightParametersScribbling(RtWord first, RtWord second, RtWord p3, RtWord p4,
                                                 RtWord p5, RtWord p6, RtWord p7, RtWord p8) {
    const RtWord result = first * 10 + second;
    for (RtWord* slot : {&first, &second, &p3, &p4, &p5, &p6, &p7, &p8})
        *static_cast<volatile RtWord*>(slot) = static_cast<RtWord>(0xDEADBEEF);
    return result;
}

// cdecl: removes none of its arguments.
__attribute__((cdecl)) RtWord CdeclThree(RtWord first, RtWord second, RtWord third) {
    return first * 100 + second * 10 + third;
}

// Where its first argument lies: the stack pointer at the call, modulo 16.
RtWord KELVARO_STDCALL FirstSlotModulo16(RtWord first) {
    return static_cast<RtWord>(reinterpret_cast<std::uintptr_t>(&first) % 16);
}

// The record of one probed call. The probe's assembly reaches the fields by these offsets.
struct Probe {
    RtWord function;                                      // in
    std::int32_t count;                                   // in
    const RtWord* words;                                  // in
    RtWord (*call)(RtWord, std::int32_t, const RtWord*);  // in: CallWithWords
    RtWord result;                                        // out
    std::uint32_t espBefore, espAfter;  // out: at the call of CallWithWords and right after
    std::uint32_t ebx, esi, edi, ebp;   // out: the callee-saved registers right after
    std::uint32_t probeEsp;             // the probe's own, to leave by
};
#define PROBE_FUNCTION 0
#define PROBE_COUNT 4
#define PROBE_WORDS 8
#define PROBE_CALL 12
#define PROBE_RESULT 16
#define PROBE_ESP_BEFORE 20
#define PROBE_ESP_AFTER 24
#define PROBE_EBX 28
#define PROBE_ESI 32
#define PROBE_EDI 36
#define PROBE_EBP 40
#define PROBE_PROBE_ESP 44
static_assert(offsetof(Probe, function) == PROBE_FUNCTION &&
                  offsetof(Probe, count) == PROBE_COUNT && offsetof(Probe, words) == PROBE_WORDS &&
                  offsetof(Probe, call) == PROBE_CALL && offsetof(Probe, result) == PROBE_RESULT &&
                  offsetof(Probe, espBefore) == PROBE_ESP_BEFORE &&
                  offsetof(Probe, espAfter) == PROBE_ESP_AFTER &&
                  offsetof(Probe, ebx) == PROBE_EBX && offsetof(Probe, esi) == PROBE_ESI &&
                  offsetof(Probe, edi) == PROBE_EDI && offsetof(Probe, ebp) == PROBE_EBP &&
                  offsetof(Probe, probeEsp) == PROBE_PROBE_ESP,
              "the probe's assembly uses these offsets");

// What the probe loads into the callee-saved registers before the call: bits in every byte.
#define PROBE_EBX_VALUE 0xB0B1B2B3
#define PROBE_ESI_VALUE 0x50515253
#define PROBE_EDI_VALUE 0xD0D1D2D3
#define PROBE_EBP_VALUE 0xE0E1E2E3

#define PROBE_TEXT2(x) #x
#define PROBE_TEXT(x) PROBE_TEXT2(x)
#define PROBE_AT(offset, reg) PROBE_TEXT(offset) "(%" reg ")"

// The record of the probe in flight: the probe finds it here after the call without relying on
// the stack pointer or a callee-saved register, which are what it checks.
__attribute__((used)) Probe* g_probeRecord asm("kelvaro_test_probe_record") = nullptr;

}  // namespace

// Calls probe->call(function, count, words) with the PROBE_*_VALUE words in the callee-saved
// registers and fills the out fields. External and noipa, so it keeps the plain cdecl
// convention that the assembly is written for.
extern "C" __attribute__((naked, noipa)) void ProbeCallWithWords(Probe* /*probe*/) {
    asm("movl 4(%esp), %eax\n\t"  // the record
        "pushl %ebp\n\t"          // our caller's callee-saved registers
        "pushl %ebx\n\t"
        "pushl %esi\n\t"
        "pushl %edi\n\t"
        "movl %eax, kelvaro_test_probe_record\n\t"  // to be found after the call
        "movl %esp, " PROBE_AT(PROBE_PROBE_ESP, "eax") "\n\t"
        "pushl " PROBE_AT(PROBE_WORDS, "eax") "\n\t"  // CallWithWords(function, count, words)
        "pushl " PROBE_AT(PROBE_COUNT, "eax") "\n\t"
        "pushl " PROBE_AT(PROBE_FUNCTION, "eax") "\n\t"
        "movl %esp, " PROBE_AT(PROBE_ESP_BEFORE, "eax") "\n\t"
        "movl $" PROBE_TEXT(PROBE_EBX_VALUE) ", %ebx\n\t"
        "movl $" PROBE_TEXT(PROBE_ESI_VALUE) ", %esi\n\t"
        "movl $" PROBE_TEXT(PROBE_EDI_VALUE) ", %edi\n\t"
        "movl $" PROBE_TEXT(PROBE_EBP_VALUE) ", %ebp\n\t"
        "call *" PROBE_AT(PROBE_CALL, "eax") "\n\t"
        "movl kelvaro_test_probe_record, %ecx\n\t"
        "movl %eax, " PROBE_AT(PROBE_RESULT, "ecx") "\n\t"
        "movl %esp, " PROBE_AT(PROBE_ESP_AFTER, "ecx") "\n\t"
        "movl %ebx, " PROBE_AT(PROBE_EBX, "ecx") "\n\t"
        "movl %esi, " PROBE_AT(PROBE_ESI, "ecx") "\n\t"
        "movl %edi, " PROBE_AT(PROBE_EDI, "ecx") "\n\t"
        "movl %ebp, " PROBE_AT(PROBE_EBP, "ecx") "\n\t"
        "movl " PROBE_AT(PROBE_PROBE_ESP, "ecx") ", %esp\n\t"  // our own stack pointer back
        "popl %edi\n\t"
        "popl %esi\n\t"
        "popl %ebx\n\t"
        "popl %ebp\n\t"
        "ret");
}

namespace {

// One probed call: how the caller came out damaged, or "" when it is intact (the result right;
// the stack pointer, the callee-saved registers and the caller's locals unchanged).
std::string CallerDamage(RtWord function, std::int32_t count, const RtWord* words,
                         RtWord expected) {
    volatile RtWord locals[4] = {PatternWord(40), PatternWord(41), PatternWord(42),
                                 PatternWord(43)};
    Probe probe{function, count, words, &CallWithWords, 0, 0, 0, 0, 0, 0, 0, 0};
    ProbeCallWithWords(&probe);

    std::ostringstream damage;
    damage << std::hex << std::showbase;
    if (probe.result != expected)
        damage << "result " << probe.result << " instead of " << expected << "; ";
    if (probe.espAfter != probe.espBefore)
        damage << "esp " << probe.espAfter << " instead of " << probe.espBefore << "; ";
    const struct {
        const char* name;
        std::uint32_t seen, loaded;
    } registers[] = {{"ebx", probe.ebx, PROBE_EBX_VALUE},
                     {"esi", probe.esi, PROBE_ESI_VALUE},
                     {"edi", probe.edi, PROBE_EDI_VALUE},
                     {"ebp", probe.ebp, PROBE_EBP_VALUE}};
    for (const auto& r : registers) {
        if (r.seen != r.loaded)
            damage << r.name << " " << r.seen << " instead of " << r.loaded << "; ";
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const RtWord local = locals[i];
        if (local != PatternWord(40 + i))
            damage << "local " << i << " " << local << " instead of " << PatternWord(40 + i)
                   << "; ";
    }
    return damage.str();
}

TEST(CallWithWords, CalleeRemovingTheWrongBytesLeavesTheCallerIntact) {
    const auto pattern = PatternWords();
    const RtWord small[8] = {3, 4, 5, 6, 7, 8, 9, 1};
    struct Case {
        const char* what;
        RtWord function;
        std::int32_t count;
        const RtWord* words;
        RtWord expected;
    };
    const Case cases[] = {
        {"stdcall, removes what was passed", kCheckers[8], 8, pattern.data(), kAllMatch},
        {"stdcall of 32, removes what was passed", kCheckers[32], 32, pattern.data(), kAllMatch},
        {"stdcall of 2 given 8: removes fewer", reinterpret_cast<RtWord>(&TwoParameters), 8, small,
         3 * 10 + 4},
        {"stdcall of 8 given 2: removes more, writes its slots",
         reinterpret_cast<RtWord>(&EightParametersScribbling), 2, small, 3 * 10 + 4},
        {"cdecl: removes none", reinterpret_cast<RtWord>(&CdeclThree), 3, small,
         3 * 100 + 4 * 10 + 5},
        {"first argument 16-byte aligned", reinterpret_cast<RtWord>(&FirstSlotModulo16), 1, small,
         0},
    };
    // Each case runs in a child process: a caller whose stack was moved under it usually
    // crashes, and then the other cases still run and name their own damage.
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                const std::string damage = CallerDamage(c.function, c.count, c.words, c.expected);
                std::fputs(damage.c_str(), stderr);
                std::_Exit(damage.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

#endif  // __i386__

}  // namespace
