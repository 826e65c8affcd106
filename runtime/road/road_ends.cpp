// Judging the way found and finishing its ends. Off the road: the stretches of the chain whose
// pixels do not look like the road (a dashed line's gaps, a label, or a trace that left the
// road). The ends: near a click the chain runs from the click onto the road, so the refined
// line is cut back by a few pixels plus a road width and carried straight on to the
// perpendicular projection of each click; a click farther from the line than half the road's
// width plus a little lies beside the road, and the line is not trusted. A click a little
// beside the road is taken, but where the road ends in a bend (a hook the width hides) the
// length to the click's projection may miss up to that distance: when the clicks' distances
// outside the road's half width (or the hand's aim, on a thin road) add up to more than the
// accuracy a followed line promises, the line is not trusted either. The direction the line is
// carried on in is taken over a few points at the kept end, and over two road widths: the few
// points may lean (the first ones measured after a label over the end, or beside a junction's
// corner), the longer stretch may bend with the road; the one that carries the line nearer the
// click is taken.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kCutBack = 3.0;           // px cut off each end beyond a road width
constexpr double kClickSlack = 3.0;        // px a click may lie outside the road's half width
constexpr std::size_t kGoodStretch = 5;    // measured points in a row where an end may begin
constexpr std::size_t kEndDirection = 4;   // points over which the kept end gives its direction
constexpr double kLongEndDirection = 2.0;  // road widths: the longer stretch giving a direction

// The line from one end, cut back and carried to the click's projection (along the direction
// over `direction` points at the kept end when the click lies beyond it); false when the click
// lies beside the line.
bool OneEnd(const std::vector<Point>& line, double cut, double slack, Point click,
            std::size_t direction, std::vector<Point>* out, double* apart) {
    // Keep the points from the first one at least `cut` along the line.
    std::size_t first = 0;
    double walked = 0.0;
    while (first + 2 < line.size() && walked < cut) {
        walked += std::hypot(line[first + 1].x - line[first].x, line[first + 1].y - line[first].y);
        ++first;
    }
    // The nearest point to the click on the kept line.
    double best = std::hypot(click.x - line[first].x, click.y - line[first].y);
    std::size_t bestSeg = first;
    Point bestPoint = line[first];
    for (std::size_t i = first; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0 ? std::clamp(((click.x - line[i].x) * dx + (click.y - line[i].y) * dy) / l2, 0.0,
                                1.0)
                   : 0.0;
        const Point q{line[i].x + dx * t, line[i].y + dy * t};
        const double d = std::hypot(click.x - q.x, click.y - q.y);
        if (d < best) {
            best = d;
            bestSeg = i;
            bestPoint = q;
        }
    }
    out->clear();
    if (bestSeg == first && bestPoint.x == line[first].x && bestPoint.y == line[first].y) {
        // Beyond the kept line: carried on along its direction at the end.
        const std::size_t ahead = std::min(line.size() - 1, first + direction);
        const double ux0 = line[ahead].x - line[first].x, uy0 = line[ahead].y - line[first].y;
        const double len = std::hypot(ux0, uy0);
        if (len > 0) {
            const double ux = ux0 / len, uy = uy0 / len;
            const double vx = click.x - line[first].x, vy = click.y - line[first].y;
            const double along = vx * ux + vy * uy;
            best = std::fabs(vx * uy - vy * ux);
            if (along < 0) {
                out->push_back({line[first].x + ux * along, line[first].y + uy * along});
            }
        }
        out->insert(out->end(), line.begin() + static_cast<std::ptrdiff_t>(first), line.end());
    } else {
        out->push_back(bestPoint);
        out->insert(out->end(), line.begin() + static_cast<std::ptrdiff_t>(bestSeg) + 1,
                    line.end());
    }
    *apart = best;
    return best <= slack;
}

// OneEnd with the end's direction over a few points and over two road widths: whichever
// carries the line nearer the click.
bool FinishOneEnd(const std::vector<Point>& line, double cut, double slack, Point click,
                  double roadWidth, std::vector<Point>* out, double* apart) {
    const bool near = OneEnd(line, cut, slack, click, kEndDirection, out, apart);
    const double span = kLongEndDirection * roadWidth;
    if (!(span > static_cast<double>(kEndDirection))) {
        return near;
    }
    const std::size_t longer = span < static_cast<double>(line.size())
                                   ? static_cast<std::size_t>(std::lround(span))
                                   : line.size();
    std::vector<Point> along;
    double alongApart = 0.0;
    if (OneEnd(line, cut, slack, click, longer, &along, &alongApart) &&
        (!near || alongApart < *apart)) {
        out->swap(along);
        *apart = alongApart;
        return true;
    }
    return near;
}

// How much to cut off one end: a few pixels plus a road width, and at least up to the first
// stretch measured by cross-sections of its own (at a junction the road's own colour begins
// only some way from the click); never more than a third of the line.
double CutBack(const RefinedLine& line, double total, bool fromEnd) {
    const std::size_t n = line.points.size();
    auto at = [&](std::size_t i) { return fromEnd ? n - 1 - i : i; };
    double cut = kCutBack + line.roadWidth, walked = 0.0;
    for (std::size_t i = 0; i + kGoodStretch < n && i < line.measured.size(); ++i) {
        bool good = true;
        for (std::size_t k = 0; k < kGoodStretch && good; ++k) {
            good = line.measured[at(i + k)] != 0;
        }
        if (good) {
            cut = std::max(cut, walked + 1.0);
            break;
        }
        const Point a = line.points[at(i)], b = line.points[at(i + 1)];
        walked += std::hypot(b.x - a.x, b.y - a.y);
    }
    return std::min(cut, total / 3);
}

}  // namespace

double PolylineLength(const std::vector<Point>& points) {
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        sum += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    return sum;
}

OffRoad MeasureOffRoad(const RoadField& field, const std::vector<Pixel>& chain) {
    OffRoad off;
    double run = 0.0, total = 0.0, offTotal = 0.0;
    std::size_t runFrom = 0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const double step =
            chain[i].x != chain[i - 1].x && chain[i].y != chain[i - 1].y ? std::sqrt(2.0) : 1.0;
        total += step;
        if (field.membership[field.Index(chain[i].x, chain[i].y)] < 128) {
            if (run == 0.0) {
                runFrom = i - 1;
            }
            run += step;
            offTotal += step;
            if (run > off.longest) {
                off.longest = run;
                off.longestFrom = runFrom;
                off.longestTo = i + 1;
            }
        } else {
            run = 0.0;
        }
    }
    off.share = total > 0 ? offTotal / total : 1.0;
    return off;
}

RoadVerdict FinishEnds(const RefinedLine& line, Point startClick, Point endClick,
                       std::vector<Point>* ends) {
    if (line.points.size() < 2) {
        return kRoadNoPath;
    }
    const double total = PolylineLength(line.points);
    const double slack = 0.5 * line.roadWidth + kClickSlack;
    std::vector<Point> fromStart;
    double startApart = 0.0, endApart = 0.0;
    if (!FinishOneEnd(line.points, CutBack(line, total, false), slack, startClick, line.roadWidth,
                      &fromStart, &startApart)) {
        return kRoadClicksOffLine;
    }
    std::reverse(fromStart.begin(), fromStart.end());
    std::vector<Point> both;
    if (fromStart.size() < 2 || !FinishOneEnd(fromStart, CutBack(line, total, true), slack,
                                              endClick, line.roadWidth, &both, &endApart)) {
        return fromStart.size() < 2 ? kRoadNoPath : kRoadClicksOffLine;
    }
    std::reverse(both.begin(), both.end());
    if (both.size() < 2) {
        return kRoadNoPath;
    }
    const double onRoad = std::max(0.5 * line.roadWidth, kClickAim);
    if (std::max(0.0, startApart - onRoad) + std::max(0.0, endApart - onRoad) >
        kPromisedShare * PolylineLength(both)) {
        return kRoadNotSure;
    }
    ends->swap(both);
    return kRoadFollowed;
}

}  // namespace road
