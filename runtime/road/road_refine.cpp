// From the chain of pixels to the road's centre line. The chain itself is no measure of
// length (its steps zigzag), so it is resampled every pixel and smoothed lightly, and then a
// few times each point is moved to the centroid of the road's cross-section along the line's
// normal (membership sampled bilinearly). Cross-sections much wider or narrower than the
// median (junctions, labels lying over the road) and those that find no road (gaps of a dashed
// line, symbols) are ignored: their offsets are bridged smoothly from the neighbours. The
// offsets are smoothed less where the line bends sharply, so hairpins keep their shape.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kSampleStep = 0.25;  // along a cross-section, px
constexpr double kFirstReach = 12.0;  // half-length of the first cross-sections, px
constexpr int kRounds = 4;
constexpr double kFoundMass = 0.5;  // px of membership a cross-section needs to find the road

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

struct Section {
    double offset = 0.0;  // centroid along the normal
    double width = 0.0;   // membership mass, px
    bool found = false;
    bool open = false;  // the road ran past the end of the cross-section
};

// The cross-section at p along the unit normal (nx, ny): the run of road nearest to p.
Section Cut(const RoadField& field, Point p, double nx, double ny, double reach) {
    const int half = static_cast<int>(reach / kSampleStep);
    std::vector<double> m(2 * half + 1);
    for (int k = -half; k <= half; ++k) {
        const double t = k * kSampleStep;
        m[k + half] = field.MembershipAt(p.x + nx * t, p.y + ny * t);
    }
    // The road sample nearest to the middle.
    int centre = -1;
    for (int d = 0; d <= half && centre < 0; ++d) {
        if (m[half + d] >= 0.5) {
            centre = half + d;
        } else if (m[half - d] >= 0.5) {
            centre = half - d;
        }
    }
    Section s;
    if (centre < 0) {
        return s;
    }
    // The run around it, with the falling anti-aliased edges on either side.
    int lo = centre, hi = centre;
    while (lo > 0 && m[lo - 1] >= 0.5) --lo;
    while (hi < 2 * half && m[hi + 1] >= 0.5) ++hi;
    while (lo > 0 && m[lo - 1] > 0.0 && m[lo - 1] <= m[lo]) --lo;
    while (hi < 2 * half && m[hi + 1] > 0.0 && m[hi + 1] <= m[hi]) ++hi;
    double mass = 0, moment = 0;
    for (int k = lo; k <= hi; ++k) {
        mass += m[k];
        moment += m[k] * (k - half) * kSampleStep;
    }
    s.width = mass * kSampleStep;
    s.found = s.width >= kFoundMass;
    s.offset = mass > 0 ? moment / mass : 0.0;
    s.open = lo == 0 || hi == 2 * half;
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace

RefinedLine RefineCentreLine(const RoadField& field, const std::vector<Pixel>& chain) {
    RefinedLine line;
    std::vector<Point> p;
    for (const Pixel& c : chain) {
        p.push_back({static_cast<double>(c.x), static_cast<double>(c.y)});
    }
    p = Resample(p, 1.0);
    Smooth(p, 2, 2);
    double reach = kFirstReach;
    for (int round = 0; round < kRounds && p.size() >= 3; ++round) {
        const int n = static_cast<int>(p.size());
        std::vector<double> nx(n), ny(n), bend(n);
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - 3), b = std::min(n - 1, i + 3);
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
        std::vector<Section> cut(n);
        std::vector<double> widths;
        for (int i = 0; i < n; ++i) {
            cut[i] = Cut(field, p[i], nx[i], ny[i], reach);
            if (cut[i].found && !cut[i].open) {
                widths.push_back(cut[i].width);
            }
        }
        const double width = Median(widths);
        std::vector<char> use(n, 0);
        int found = 0;
        for (int i = 0; i < n; ++i) {
            found += cut[i].found ? 1 : 0;
            use[i] = cut[i].found && !cut[i].open && cut[i].width <= 1.4 * width &&
                     cut[i].width >= 0.6 * width;
        }
        line.roadWidth = width;
        line.foundShare = static_cast<double>(found) / n;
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
        p = Resample(p, 1.0);
        if (round + 1 < kRounds) {
            Smooth(p, 1, 1);
        }
        reach = std::max(4.0, 0.75 * width + 3.0);
    }
    line.points.swap(p);
    return line;
}

}  // namespace road
