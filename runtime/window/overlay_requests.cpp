// The program thread's requests to the overlay, and the overlay's start-up and teardown. Each
// request is one synchronous command (runtime/core/command_channel.h), carried out on the
// interface thread, which owns the overlay's windows and draws. A step that would change
// nothing costs no command: while the mouse rests, the measuring hands over the same point
// every sample, and only its first repeat goes on, which tells the interface thread that the
// mouse rests (overlay_showing.cpp shows the line then).
#include "runtime/window/overlay.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"
#include "runtime/window/overlay_internal.h"

namespace {

using overlay::SamePoint;

// Program thread only: what it last asked for, so that a step that would change nothing
// costs no command (a resting mouse sends no segment every sample).
bool g_sentPath = false;
POINT g_sentPoint = {};
bool g_restSent = false;  // the last point went twice: the interface thread knows the mouse rests
bool g_sentLine = false;
OverlayLineCommand g_sentLineEnds = {};

// --- the commands as the command channel hands them over ----------------------------------

void OnBeginCommand(LPARAM record) {
    if (const auto* point = reinterpret_cast<const OverlayPointCommand*>(record))
        overlay::BeginShownPath({point->x, point->y});
}

void OnAddCommand(LPARAM record) {
    if (const auto* point = reinterpret_cast<const OverlayPointCommand*>(record))
        overlay::AddShownPoint({point->x, point->y});
}

void OnLineCommand(LPARAM record) {
    if (const auto* line = reinterpret_cast<const OverlayLineCommand*>(record))
        overlay::ShowStraightLine({line->x0, line->y0}, {line->x1, line->y1});
}

void OnPathCommand(LPARAM record) {
    if (const auto* path = reinterpret_cast<const OverlayPathCommand*>(record))
        overlay::ShowWholePath(path->points, path->points ? path->count : 0);
}

void OnKeepCommand(LPARAM) {
    overlay::KeepShown();
}

void OnClearCommand(LPARAM) {
    overlay::ClearShown();
}

void SendPoint(CommandId id, const POINT& point) {
    OverlayPointCommand record{point.x, point.y};
    SendCommand(id, reinterpret_cast<LPARAM>(&record));
}

}  // namespace

void BeginOverlayPath(POINT start) {
    g_sentPath = true;
    g_sentPoint = start;
    g_restSent = true;
    g_sentLine = false;
    SendPoint(CMD_OVERLAY_BEGIN, start);
}

void AddOverlayPoint(POINT next) {
    if (g_sentPath && SamePoint(next, g_sentPoint)) {
        if (g_restSent)
            return;
        g_restSent = true;  // the first sample at rest: the interface thread shows the rest
    } else {
        g_sentPoint = next;
        g_restSent = false;
    }
    SendPoint(CMD_OVERLAY_ADD, next);
}

void SetOverlayLine(POINT start, POINT end) {
    OverlayLineCommand record{start.x, start.y, end.x, end.y};
    if (g_sentLine && g_sentLineEnds.x0 == record.x0 && g_sentLineEnds.y0 == record.y0 &&
        g_sentLineEnds.x1 == record.x1 && g_sentLineEnds.y1 == record.y1) {
        if (g_restSent)
            return;
        g_restSent = true;  // the first time at rest: the interface thread shows the line
    } else {
        g_restSent = false;
    }
    g_sentLine = true;
    g_sentLineEnds = record;
    g_sentPath = false;
    SendCommand(CMD_OVERLAY_LINE, reinterpret_cast<LPARAM>(&record));
}

void ShowOverlayPath(const POINT* points, std::size_t count) {
    constexpr std::size_t kMostPoints = std::numeric_limits<std::uint32_t>::max();
    OverlayPathCommand record{points, static_cast<std::uint32_t>(std::min(count, kMostPoints))};
    g_sentPath = g_sentLine = false;
    SendCommand(CMD_OVERLAY_PATH, reinterpret_cast<LPARAM>(&record));
}

void KeepOverlayUntilPress() {
    g_sentPath = g_sentLine = false;
    SendCommand(CMD_OVERLAY_KEEP, 0);
}

void ClearOverlay() {
    g_sentPath = g_sentLine = false;
    SendCommand(CMD_OVERLAY_CLEAR, 0);
}

void StartOverlay() {
    overlay::ResetTiles();
    overlay::ResetShown();
    overlay::ResetPressHook();
    RegisterCommand(CMD_OVERLAY_BEGIN, OnBeginCommand);
    RegisterCommand(CMD_OVERLAY_ADD, OnAddCommand);
    RegisterCommand(CMD_OVERLAY_LINE, OnLineCommand);
    RegisterCommand(CMD_OVERLAY_KEEP, OnKeepCommand);
    RegisterCommand(CMD_OVERLAY_CLEAR, OnClearCommand);
    RegisterCommand(CMD_OVERLAY_PATH, OnPathCommand);
}

void StopOverlay() {
    overlay::ClearShown();
    overlay::DeleteLineStyles();
    overlay::ReleaseTiles();
}
