// The event state: how window messages reach the program thread.
//
// The main window procedure (interface thread) writes a watched message raw into three atomic
// words and wakes the program thread, which blocks in WaitForEvent. WaitForEvent clears the
// words before it blocks, so after a wake the caller reads what arrived during that wait.
//
// Two kinds of wake-up:
//  - SetInputEvent is a real SetEvent on the auto-reset input event: it stays signalled until
//    the next wait consumes it, so a signal given while the program thread is busy (or
//    suspended during a window move) is not lost.
//  - PulseInputEvent releases the program thread only if it is inside WaitForEvent right now
//    and is dropped otherwise. PulseEvent has exactly that rule but Win32 documents it as
//    unreliable (a waiter briefly taken out of its wait by a kernel APC misses the pulse), so
//    it is built from a "waiting" word and a second auto-reset event that only a pulse sets:
//    WaitForEvent stores 1 in the word before it blocks on both events; a pulse takes the word
//    from 1 to 0 with a compare-exchange and only then sets the pulse event. After waking,
//    WaitForEvent exchanges the word back to 0; if a pulse took it meanwhile but the wake came
//    from the input event, the pulse's signal belongs to this very wait and is consumed here.
//    So a pulse never leaves a signal behind for a later wait, and every pulse that finds the
//    program thread waiting releases it.
//
// The watch list is written by the program thread (WatchMessages) and read by the interface
// thread (TakeWatchedMessage). It is published as an immutable sorted vector through an
// atomic pointer; the reader counts itself in a reader word around its look-up and the writer,
// after publishing a new list, waits until that word is 0 before it deletes the old one.
// There is no lock the interface thread could block on: the program thread may be suspended
// (window move) or terminated (window destroyed) at any point, also inside WatchMessages.
#include "runtime/window/event_state.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using WatchList = std::vector<std::uint32_t>;  // sorted, unique

// Written by the interface thread (exchange in TakeWatchedMessage) and by the program thread
// (exchange with 0 in WaitForEvent); read by the program thread.
std::atomic<std::uint32_t> g_watchedMessage{0};
std::atomic<RtWord> g_watchedWParam{0};
std::atomic<RtWord> g_watchedLParam{0};

// Created and closed on the interface thread at start-up/teardown; set by the interface thread,
// waited on by the program thread.
HANDLE g_inputEvent = nullptr;  // auto-reset; SetInputEvent
HANDLE g_pulseEvent = nullptr;  // auto-reset; set only by a pulse that found a waiter

// Written by the program thread (1 before it blocks, exchange with 0 after waking) and by the
// interface thread (compare-exchange 1 -> 0 when a pulse claims the waiting thread).
std::atomic<std::int32_t> g_waiting{0};

// Watch flag: written by the program thread (WatchMessages), read by the interface thread.
std::atomic<std::int32_t> g_watchFlag{0};
// Current list (null when empty): replaced by the program thread, read by the interface thread.
std::atomic<const WatchList*> g_watchList{nullptr};
// Number of look-ups in progress: counted up and down by the interface thread, awaited by the
// program thread before it deletes a replaced list.
std::atomic<std::int32_t> g_watchReaders{0};

void RetireWatchList(const WatchList* old) {
    if (!old)
        return;
    while (g_watchReaders.load() != 0) Sleep(0);
    delete old;
}

bool IsWatched(std::uint32_t message) {
    g_watchReaders.fetch_add(1);
    const WatchList* list = g_watchList.load();
    bool found = list && std::binary_search(list->begin(), list->end(), message);
    g_watchReaders.fetch_sub(1);
    return found;
}

}  // namespace

std::uint32_t WatchedMessage() {
    return g_watchedMessage.load();
}
RtWord WatchedWParam() {
    return g_watchedWParam.load();
}
RtWord WatchedLParam() {
    return g_watchedLParam.load();
}

void WaitForEvent() {
    g_watchedMessage.exchange(0);
    g_watchedWParam.exchange(0);
    g_watchedLParam.exchange(0);

    g_waiting.store(1);
    HANDLE events[2] = {g_inputEvent, g_pulseEvent};
    DWORD woke = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (g_waiting.exchange(0) == 0 && woke != WAIT_OBJECT_0 + 1) {
        // A pulse claimed this wait but the input event (or a failed wait) came first: take the
        // pulse's signal now so that it cannot wake the next wait. The pulse sets it right
        // after its claim.
        WaitForSingleObject(g_pulseEvent, INFINITE);
    }
}

std::int32_t WatchMessages(std::initializer_list<std::uint32_t> messages) {
    const WatchList* current = g_watchList.load();  // only this thread replaces it
    WatchList next = current ? *current : WatchList();
    for (std::uint32_t message : messages) {
        if (message == 0) {
            next.clear();
            continue;
        }
        auto at = std::lower_bound(next.begin(), next.end(), message);
        if (at == next.end() || *at != message)
            next.insert(at, message);
    }
    const WatchList* fresh = next.empty() ? nullptr : new WatchList(std::move(next));
    const WatchList* old = g_watchList.exchange(fresh);
    std::int32_t previous = g_watchFlag.exchange(fresh ? 1 : 0);
    RetireWatchList(old);
    return previous;
}

bool TakeWatchedMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_watchFlag.load() == 0)
        return false;
    if (!IsWatched(message))
        return false;
    g_watchedMessage.exchange(message);
    g_watchedWParam.exchange(static_cast<RtWord>(wParam));
    g_watchedLParam.exchange(static_cast<RtWord>(lParam));
    PulseInputEvent();
    return true;
}

void PulseInputEvent() {
    std::int32_t expected = 1;
    if (g_waiting.compare_exchange_strong(expected, 0))
        SetEvent(g_pulseEvent);
}

void SetInputEvent() {
    SetEvent(g_inputEvent);
}

void StartEventState() {
    g_watchedMessage.exchange(0);
    g_watchedWParam.exchange(0);
    g_watchedLParam.exchange(0);
    g_waiting.store(0);
    g_inputEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g_pulseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    delete g_watchList.exchange(nullptr);
    g_watchFlag.exchange(0);
}

void StopEventState() {
    if (g_inputEvent)
        CloseHandle(g_inputEvent);
    if (g_pulseEvent)
        CloseHandle(g_pulseEvent);
    g_inputEvent = nullptr;
    g_pulseEvent = nullptr;
    g_watchFlag.exchange(0);
    RetireWatchList(g_watchList.exchange(nullptr));
}
