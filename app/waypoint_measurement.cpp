// Measuring a route click by click ("Wegpunkte klicken" in the system menu). The starting
// press sets the first point where it is released; each further left press sets a point where
// it is released; Enter ends the route at the last point set, as does a press on Kelvaro's own
// window; Backspace takes back the last point (never the first of the route). Between the last
// point and the cursor the live part is shown and counted, sampled every 50 ms as a traced
// path is: with the road switch on, the road from the last point to the road point nearest
// the cursor, read from one search (runtime/road/road_waypoints.h) in a picture of the screen
// taken at that point's press; where no road joins them with certainty, the straight line. A
// point set on a road lies on its centre line. The space bar pauses as in a traced measurement
// (the live part goes, presses reach the map program), and the next point after going on
// begins a new leg, without a part for the jump. At the end the display shows the total of the
// parts between the points, the current leg stays on screen until the next press, and the
// message says "Straße gefolgt!" when every part followed a road.
#include "app/waypoint_measurement.h"

#include <windows.h>

#include <vector>

#include "app/app_state.h"
#include "app/distance.h"
#include "app/distance_display.h"
#include "app/measuring_line.h"
#include "app/pause_key.h"
#include "app/pointer_polling.h"
#include "app/procedures.h"
#include "app/waypoint_keys.h"
#include "runtime/road/road_waypoints.h"
#include "runtime/window/controls.h"
#include "runtime/window/screen_picture.h"

namespace {

constexpr DWORD kSamplePeriod = 50;  // ms between two looks at the cursor, as when tracing

// One part of the route: from the point before to its point.
struct Part {
    std::vector<RoadPoint> line;  // the road's centre line, or the two ends of the straight line
    double length = 0.0;          // pixels
    bool followed = false;
};

// A point the user set and the part that leads to it (none for the first point of a leg).
struct Waypoint {
    RoadPoint at;
    bool beginsLeg = true;
    Part part;
};

struct Route {
    std::vector<Waypoint> points;
    WaypointSearch search;  // from the last point, in the picture taken at its press
    double Total() const {
        double sum = 0.0;
        for (const Waypoint& w : points) sum += w.part.length;
        return sum;
    }
};

RoadPoint ToRoadPoint(ScreenPoint p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// The part from the last point to `to`: the road when the search finds one, else straight.
Part PartTo(const Route& route, RoadPoint to) {
    Part part;
    const RoadPoint from = route.points.back().at;
    if (route.search.verdict == kRoadFollowed) {
        RoadResult way = WayToPoint(route.search, to);
        if (way.verdict == kRoadFollowed) {
            part.line = std::move(way.centreLine);
            part.length = way.length;
            part.followed = true;
            return part;
        }
    }
    part.line = {from, to};
    part.length =
        SegmentLength({static_cast<std::int32_t>(from.x), static_cast<std::int32_t>(from.y)},
                      {static_cast<std::int32_t>(to.x), static_cast<std::int32_t>(to.y)});
    return part;
}

// The current leg (from its first point) and the live part, as one line over the screen.
void ShowLeg(const Route& route, const Part* live) {
    std::vector<RoadPoint> line;
    std::size_t first = route.points.size() - 1;
    while (first > 0 && !route.points[first].beginsLeg) --first;
    line.push_back(route.points[first].at);
    for (std::size_t i = first + 1; i < route.points.size(); ++i)
        line.insert(line.end(), route.points[i].part.line.begin(), route.points[i].part.line.end());
    if (live)
        line.insert(line.end(), live->line.begin(), live->line.end());
    ShowRoadLine(line);
}

// The search from the last point, in `picture` (taken at its press); none when the road switch
// is off or the picture could not be had. before: the search the point's part came from.
void SearchFromLast(Route& route, const ScreenPicture* picture, const WaypointSearch* before) {
    route.search = WaypointSearch();
    if (picture != nullptr && !picture->pixels.empty())
        route.search = SearchFromPoint(*picture, route.points.back().at, before);
}

// Waits until the left button is up again; the picture of the screen meanwhile, with the road
// switch on (the line over the screen is never in it).
void TakePictureAndWaitForRelease(ScreenPicture& picture) {
    picture = ScreenPicture();
    if (Measuring().followRoad && !TakeScreenPicture(picture))
        picture = ScreenPicture();
    while (LeftButtonDown()) {
        EndIfCloseRequested();
        SleepExternal(4);
    }
}

// A press on Kelvaro's own window ends the route.
bool OnOwnWindow(ScreenPoint at) {
    const HWND hit = WindowFromPoint({at.x, at.y});
    return hit != nullptr && GetAncestor(hit, GA_ROOT) == Measuring().window;
}

// A press that sets a point: the part to where the button is released (the road in the picture
// of the last point, or straight), and the new point's search in a picture taken at this press.
void SetPoint(Route& route, bool beginsLeg) {
    ScreenPicture picture;
    TakePictureAndWaitForRelease(picture);
    const RoadPoint released = ToRoadPoint(ReadCursor());
    Waypoint point;
    point.beginsLeg = beginsLeg;
    point.at = released;
    WaypointSearch towards;
    if (!beginsLeg) {
        point.part = PartTo(route, released);
        if (!point.part.followed && route.search.verdict == kRoadFollowed &&
            !picture.pixels.empty()) {
            // From a junction into the smaller road: the colour that runs at both points.
            towards = SearchTowards(picture, route.points.back().at, released);
            const RoadResult way = WayToPoint(towards, released);
            if (way.verdict == kRoadFollowed) {
                point.part.line = way.centreLine;
                point.part.length = way.length;
                point.part.followed = true;
            }
        }
        if (point.part.followed)
            point.at = point.part.line.back();  // on the road's centre line
    }
    const WaypointSearch* before = towards.verdict == kRoadFollowed ? &towards : &route.search;
    route.points.push_back(point);
    SearchFromLast(route, &picture, beginsLeg ? nullptr : before);
}

// Backspace: the last point goes (never the first of the route); the live part then runs from
// the point before, searched in a new picture of the screen.
void TakeBackPoint(Route& route) {
    if (route.points.size() < 2)
        return;
    route.points.pop_back();
    ScreenPicture picture;
    if (Measuring().followRoad && !TakeScreenPicture(picture))
        picture = ScreenPicture();
    SearchFromLast(route, &picture, nullptr);
}

// The pause: the live part goes, the display keeps the route's total, presses reach the map
// program; the next press of the space bar goes on, and the next left press begins a new leg.
void Pause(const MeasuringState& app, Route& route) {
    ClearLine();
    ShowPath(app, route.Total());
    route.search = WaypointSearch();
    SetWindowTextA(app.messageLine, "Meldung: Pause - Leertaste setzt fort");
    while (!PauseKeyPressed()) {
        EndIfCloseRequested();
        SleepExternal(50);
    }
    SetWindowTextA(app.messageLine, "Meldung: Klick = Wegpunkt, Eingabe = Ende");
    while (LeftButtonDown()) {  // a drag of the map still held is waited out
        EndIfCloseRequested();
        SleepExternal(4);
    }
    for (;;) {
        EndIfCloseRequested();
        if (EnterPressed())
            return;  // the route ends where it was paused
        if (LeftButtonDown()) {
            StartPathLine(ReadCursor());
            SetPoint(route, true);
            ShowLeg(route, nullptr);
            return;
        }
        SleepExternal(4);
    }
}

void ShowEnd(const MeasuringState& app, const Route& route) {
    bool any = false, all = true;
    for (const Waypoint& w : route.points) {
        if (w.beginsLeg)
            continue;
        any = true;
        all = all && w.part.followed;
    }
    SetWindowTextA(app.distanceDisplay, "0,000 km");
    ShowPath(app, route.Total());
    ShowLeg(route, nullptr);
    if (any && all) {
        SetWindowTextA(app.messageLine,
                       "Meldung: Stra\xDF"
                       "e gefolgt!");
    } else {
        SetWindowTextA(app.messageLine, "Meldung: Messung beendet!");
    }
}

}  // namespace

void RunWaypointMeasurement() {
    MeasuringState& app = Measuring();
    WaitOneTick();
    ClearLine();
    SetFocusTo(app.window);
    SetWindowTextA(app.distanceDisplay, "0,000 km");
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum starten!");
    while (!LeftButtonDown()) {
        EndIfCloseRequested();
        SleepExternal(4);
    }
    Route route;
    SetPoint(route, true);
    SetWindowTextA(app.messageLine, "Meldung: Klick = Wegpunkt, Eingabe = Ende");
    TakePauseKey();  // when another program holds a key, the route goes on without it
    TakeWaypointKeys();
    StartPathLine(ReadCursor());
    // The buttons and keys are looked at every few milliseconds, so a short click is never
    // missed; the live part follows the cursor at the sample period.
    ScreenPoint shown{-1, -1};
    DWORD lastSample = GetTickCount() - kSamplePeriod;
    for (;;) {
        EndIfCloseRequested();
        if (EnterPressed())
            break;
        if (BackspacePressed()) {
            TakeBackPoint(route);
            shown = {-1, -1};
        }
        if (PauseKeyPressed()) {
            Pause(app, route);
            shown = {-1, -1};
            continue;
        }
        if (LeftButtonDown()) {
            if (OnOwnWindow(ReadCursor()))
                break;
            SetPoint(route, false);
            shown = {-1, -1};
            continue;
        }
        if (GetTickCount() - lastSample >= kSamplePeriod) {
            lastSample = GetTickCount();
            const ScreenPoint cursor = ReadCursor();
            if (cursor.x != shown.x || cursor.y != shown.y) {
                shown = cursor;
                const Part live = PartTo(route, ToRoadPoint(cursor));
                ShowPath(app, route.Total() + live.length);
                ShowLeg(route, &live);
            }
        }
        SleepExternal(4);
    }
    ReleasePauseKey();  // the space bar, Enter and Backspace go back at once
    ShowEnd(app, route);
    KeepLine();
}
