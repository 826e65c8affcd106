// From the chain of pixels to the road's centre line. The chain itself is no measure of
// length (its steps zigzag), so it is resampled every pixel and smoothed lightly, and then a
// few times each point is moved to the middle of the road's cross-section along the line's
// normal (road_cross_section.cpp). Cross-sections much wider or narrower than the median
// (junctions, crossings, labels) and those that find no road (gaps of a dashed line, symbols)
// are ignored: those stretches are bridged by a cubic curve between the measured neighbours.
// Given the road's width beforehand (a name written along the road), the runs of road either
// side of the letters are joined from the first cross-sections on, and such a joined
// cross-section of the road's width counts as measured: a long name is not bridged.
// The offsets are smoothed less where the line bends sharply, so hairpins keep their shape, and
// where it bends more sharply than the road is wide the middle is taken from the outer edge.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kFirstReach = 12.0;  // half-length of the first cross-sections, px
constexpr int kRounds = 3;
// A cross-section counts when its width is within this share of the median: one that a label,
// a junction or a crossing road cuts into is narrower or wider, and off the middle.
constexpr double kWidthTolerance = 0.15;
constexpr int kBendReach = 2;
constexpr double kTangentWidths = 2.0;  // road widths over which a bridge takes its direction
constexpr double kIsland = 1.0;  // road widths: a shorter run of usable cross-sections is chance //
                                 // points either side that show how sharply the line bends

// Moving average over 2 * half + 1 points; the ends stay.
void Smooth(std::vector<Point>& p, int half, int passes) {
    const int n = static_cast<int>(p.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<Point> q = p;
        for (int i = 1; i + 1 < n; ++i) {
            const int h = std::min({half, i, n - 1 - i});
            double sx = 0, sy = 0;
            for (int k = -h; k <= h; ++k) {
                sx += p[i + k].x;
                sy += p[i + k].y;
            }
            q[i] = {sx / (2 * h + 1), sy / (2 * h + 1)};
        }
        p.swap(q);
    }
}

// Stretches whose cross-sections did not count, between two that did, become a cubic curve
// that leaves and meets the measured line in its own direction.
void BridgeGaps(std::vector<Point>& p, const std::vector<char>& use, int tangentReach) {
    const int n = static_cast<int>(p.size());
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (!use[i]) {
            continue;
        }
        if (last >= 0 && i - last > 2) {
            const int a = last, b = i;
            const Point pa = p[a], pb = p[b];
            const Point before = p[std::max(0, a - tangentReach)];
            const Point after = p[std::min(n - 1, b + tangentReach)];
            const Point ta{pa.x - before.x, pa.y - before.y}, tb{after.x - pb.x, after.y - pb.y};
            const double chord = std::hypot(pb.x - pa.x, pb.y - pa.y);
            const double la = std::hypot(ta.x, ta.y), lb = std::hypot(tb.x, tb.y);
            if (la > 0 && lb > 0) {
                const Point ua{ta.x / la * chord, ta.y / la * chord};
                const Point ub{tb.x / lb * chord, tb.y / lb * chord};
                for (int k = a + 1; k < b; ++k) {
                    const double t = double(k - a) / (b - a), t2 = t * t, t3 = t2 * t;
                    const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t;
                    const double h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
                    p[k] = {h00 * pa.x + h10 * ua.x + h01 * pb.x + h11 * ub.x,
                            h00 * pa.y + h10 * ua.y + h01 * pb.y + h11 * ub.y};
                }
            }
        }
        last = i;
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Where the line bends more sharply than the road is wide, the road's inner edge is no edge:
// the stroke fills the inside of the bend, the cross-section is too wide and its middle lies
// inside the centre line. The outer edge still lies half a road width outside it, so the
// middle is taken from there: moved outward by half the excess width. The normal (-ty, tx)
// points to the side the line turns toward when the turn (u x v) is positive.
double OutwardShift(const std::vector<Point>& p, int i, double width, double excess) {
    const int n = static_cast<int>(p.size());
    const int a = std::max(0, i - kBendReach), b = std::min(n - 1, i + kBendReach);
    const double ux = p[i].x - p[a].x, uy = p[i].y - p[a].y;
    const double vx = p[b].x - p[i].x, vy = p[b].y - p[i].y;
    const double wx = p[b].x - p[a].x, wy = p[b].y - p[a].y;
    const double cross = ux * vy - uy * vx;
    // The radius of the circle through the three points.
    const double radius =
        std::hypot(ux, uy) * std::hypot(vx, vy) * std::hypot(wx, wy) / (2.0 * std::fabs(cross));
    if (!(radius < width)) {
        return 0.0;
    }
    return (cross > 0 ? -0.5 : 0.5) * excess;
}

}  // namespace

std::vector<Point> Resample(const std::vector<Point>& in, double step) {
    std::vector<Point> out;
    if (in.empty()) {
        return out;
    }
    out.push_back(in.front());
    double carry = 0.0;  // length walked since the last point put out
    for (std::size_t i = 1; i < in.size(); ++i) {
        const double dx = in[i].x - in[i - 1].x, dy = in[i].y - in[i - 1].y;
        const double seg = std::hypot(dx, dy);
        double at = step - carry;
        while (at <= seg) {
            out.push_back({in[i - 1].x + dx * at / seg, in[i - 1].y + dy * at / seg});
            at += step;
        }
        carry = seg - (at - step);
    }
    if (carry > 0.25 * step || out.size() == 1) {
        out.push_back(in.back());
    } else {
        out.back() = in.back();
    }
    return out;
}

RefinedLine RefineCentreLine(const RoadField& field, const std::vector<Pixel>& chain,
                             double spanWidth) {
    RefinedLine line;
    std::vector<Point> p;
    for (const Pixel& c : chain) {
        p.push_back({static_cast<double>(c.x), static_cast<double>(c.y)});
    }
    p = Resample(p, 1.0);
    Smooth(p, 2, 2);
    double reach = kFirstReach, maxSpan = 0.0;
    if (spanWidth > 0.0) {
        reach = std::max(kFirstReach, 0.75 * spanWidth + 3.0);
        maxSpan = 1.25 * spanWidth;
    }
    for (int round = 0; round < kRounds && p.size() >= 3; ++round) {
        const int n = static_cast<int>(p.size());
        std::vector<double> nx(n), ny(n), bend(n);
        // The direction over about a road width either side: a chain that wobbled into a side
        // street is cut across the road's own direction there, so the junction's cross-sections
        // come out too wide and the stretch is bridged.
        const int dirReach = std::max(3, static_cast<int>(std::lround(line.roadWidth)));
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - dirReach), b = std::min(n - 1, i + dirReach);
            const double tx = p[b].x - p[a].x, ty = p[b].y - p[a].y;
            const double len = std::hypot(tx, ty);
            nx[i] = len > 0 ? -ty / len : 0.0;
            ny[i] = len > 0 ? tx / len : 0.0;
        }
        for (int i = 0; i < n; ++i) {
            // The turn of the normal over a few points: how sharply the line bends here.
            const int a = std::max(0, i - 4), b = std::min(n - 1, i + 4);
            bend[i] = std::fabs(nx[a] * ny[b] - ny[a] * nx[b]) / std::max(1, b - a);
        }
        std::vector<CrossSection> cut(n);
        std::vector<double> widths;
        for (int i = 0; i < n; ++i) {
            cut[i] = Cut(field, p[i], nx[i], ny[i], reach, maxSpan);
            if (cut[i].found && !cut[i].open) {
                widths.push_back(cut[i].width);
            }
        }
        const double width = Median(widths);
        std::vector<char> use(n, 0);
        int found = 0;
        for (int i = 0; i < n; ++i) {
            found += cut[i].found ? 1 : 0;
            use[i] = cut[i].found && !cut[i].open && (cut[i].pieces == 1 || spanWidth > 0.0) &&
                     std::fabs(cut[i].width - width) <= std::max(kWidthTolerance * width, 0.6);
        }
        // A few usable cross-sections between unusable ones are chance: the inside of a
        // shield or a gap between letters about as wide as the road. They are bridged too.
        const int island = std::max(3, static_cast<int>(std::lround(kIsland * width)));
        for (int i = 0; i < n;) {
            int e = i;
            while (e < n && use[e]) ++e;
            if (e > i && e - i < island && i > 0 && e < n) {
                std::fill(use.begin() + i, use.begin() + e, 0);
            }
            i = std::max(e, i + 1);
        }
        line.roadWidth = width;
        line.foundShare = static_cast<double>(found) / n;
        for (int i = 0; i < n; ++i) {
            if (use[i] && cut[i].width > width) {
                cut[i].offset += OutwardShift(p, i, width, cut[i].width - width);
            }
        }
        // Offsets: measured where usable, bridged linearly between usable neighbours.
        std::vector<double> offset(n, 0.0);
        int last = -1;
        for (int i = 0; i <= n; ++i) {
            if (i < n && !use[i]) {
                continue;
            }
            const double right = i < n ? cut[i].offset : (last >= 0 ? cut[last].offset : 0.0);
            const double left = last >= 0 ? cut[last].offset : right;
            for (int k = last + 1; k < i; ++k) {
                const double t = last >= 0 && i < n ? double(k - last) / (i - last) : 0.0;
                offset[k] = left + (right - left) * t;
            }
            if (i < n) {
                offset[i] = cut[i].offset;
            }
            last = i;
        }
        // Smoothed over up to 3 points either side, fewer where the line bends sharply.
        std::vector<double> smooth(n);
        for (int i = 0; i < n; ++i) {
            const int h = bend[i] > 0.08 ? 0 : bend[i] > 0.03 ? 1 : 3;
            const int a = std::max(0, i - h), b = std::min(n - 1, i + h);
            double s = 0;
            for (int k = a; k <= b; ++k) s += offset[k];
            smooth[i] = s / (b - a + 1);
        }
        for (int i = 0; i < n; ++i) {
            p[i].x += nx[i] * smooth[i];
            p[i].y += ny[i] * smooth[i];
        }
        // The bridge leaves and meets the road in its direction over a few road widths: the
        // points right beside a label or a junction may already lean into it.
        BridgeGaps(p, use, std::max(3, static_cast<int>(std::lround(kTangentWidths * width))));
        if (round + 1 == kRounds) {
            line.measured.assign(use.begin(), use.end());
            break;
        }
        p = Resample(p, 1.0);
        Smooth(p, 1, 1);
        reach = std::max(4.0, 0.75 * width + 3.0);
        maxSpan = 1.25 * width;
    }
    line.points.swap(p);
    return line;
}

}  // namespace road
