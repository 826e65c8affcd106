// One cross-section of the road: membership sampled bilinearly along the line's normal, the
// runs where it is at least 1/2, the run nearest the line joined with runs beside it (the road
// on the far side of a label's letters) while the whole stays within the widest span allowed.
// Its edges lie where the colour is halfway between the road's and the next colour outside
// (the casing or the ground), which is where an anti-aliased edge really lies; their middle is
// the road's middle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kSampleStep = 0.25;  // along a cross-section, px
constexpr double kEdgeSearch = 3.0;   // px beyond where membership falls to 1/2
constexpr double kFoundWidth = 0.5;   // px of road a cross-section needs to find the road

struct Run {
    double lo, hi;  // where membership crosses 1/2, along the normal
    bool open;
};

}  // namespace

CrossSection Cut(const RoadField& field, Point p, double nx, double ny, double reach,
                 double maxSpan) {
    const int half = static_cast<int>(reach / kSampleStep);
    std::vector<double> m(2 * half + 1);
    for (int k = -half; k <= half; ++k) {
        const double t = k * kSampleStep;
        m[k + half] = field.MembershipAt(p.x + nx * t, p.y + ny * t);
    }
    auto along = [half](double k) { return (k - half) * kSampleStep; };
    auto crossing = [&m](int a, int b) {  // between samples a and b, m[a] < 1/2 <= m[b]
        return a + (b - a) * (0.5 - m[a]) / (m[b] - m[a]);
    };
    std::vector<Run> runs;
    for (int k = 0; k <= 2 * half;) {
        if (m[k] < 0.5) {
            ++k;
            continue;
        }
        int e = k;
        while (e < 2 * half && m[e + 1] >= 0.5) ++e;
        Run r{along(k > 0 ? crossing(k - 1, k) : 0), along(e < 2 * half ? crossing(e + 1, e) : e),
              k == 0 || e == 2 * half};
        runs.push_back(r);
        k = e + 1;
    }
    CrossSection s;
    if (runs.empty()) {
        return s;
    }
    std::size_t nearest = 0;
    auto gap = [](const Run& r) { return r.lo > 0 ? r.lo : r.hi < 0 ? -r.hi : 0.0; };
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (gap(runs[i]) < gap(runs[nearest]))
            nearest = i;
    }
    std::size_t a = nearest, b = nearest;
    for (bool grew = true; grew;) {
        grew = false;
        if (a > 0 && runs[b].hi - runs[a - 1].lo <= maxSpan) {
            --a;
            grew = true;
        }
        if (b + 1 < runs.size() && runs[b + 1].hi - runs[a].lo <= maxSpan) {
            ++b;
            grew = true;
        }
    }
    // The edges where the colour is halfway between the road's and the next one outside.
    auto edge = [&](double from, double outward) {
        auto d = [&](double t) { return field.ColourDistanceAt(p.x + nx * t, p.y + ny * t); };
        double top = d(from);
        for (double s = kSampleStep; s <= kEdgeSearch; s += kSampleStep) {
            const double v = d(from + outward * s);
            if (v < top)
                break;
            top = v;
        }
        double before = d(from);
        for (double s = kSampleStep; s <= kEdgeSearch && before < 0.5 * top; s += kSampleStep) {
            const double v = d(from + outward * s);
            if (v >= 0.5 * top) {
                return from + outward * (s - kSampleStep * (v - 0.5 * top) / (v - before));
            }
            before = v;
        }
        return from;
    };
    const double lo = runs[a].open ? runs[a].lo : edge(runs[a].lo, -1.0);
    const double hi = runs[b].open ? runs[b].hi : edge(runs[b].hi, 1.0);
    s.width = hi - lo;
    s.offset = 0.5 * (lo + hi);
    s.found = s.width >= kFoundWidth;
    s.open = runs[a].open || runs[b].open;
    s.pieces = static_cast<int>(b - a) + 1;
    return s;
}

}  // namespace road
