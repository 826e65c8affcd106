// Judging the centre line against the hand that traced it. The hand wobbles and cuts corners,
// but smoothed along its length it runs along the road it meant: about as long as the road
// and, where it runs straight, close to it. A line that threads through the letters of a name
// or bulges into a side street (jitter: longer than itself smoothed over a road width, where
// the hand runs straight), that runs along a neighbouring road (far from the straight hand) or
// that is much longer or shorter than the hand smoothed alike is not shown as followed. Nor is
// a line that runs round the letters of a name written on the road (smooth, so no jitter):
// where the hand runs straight along a wide road, it keeps within half a road width and the
// hand's own wobble, and the straight hand keeps to its middle. And since the hand itself cuts
// corners, a line clearly shorter than the hand has cut one that the hand went round.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kStraight = 0.98;        // cosine of the turn over a few road widths: straight
constexpr std::size_t kFewStraight = 20;  // points: fewer where the hand runs straight
constexpr double kJitterStretch = 6.0;    // road widths over which jitter is summed

// A line is trusted within these: jitter on straight stretches (its share of the
// length, and px in a stretch of a few road widths), the length against the hand's (where the
// hand runs straight, and as a whole), and the line's median and largest distance from the
// hand where it runs straight.
constexpr double kMaxJitter = 0.0022, kMaxStretchJitter = 1.0;
constexpr double kMinStraightRatio = 0.95, kMaxStraightRatio = 1.07;
constexpr double kMinRatio = 0.975, kMaxRatio = 1.5;
constexpr double kMaxApart = 3.0, kMaxApartWidths = 0.1;
// On a road wider than the hand wobbles, the line keeps within half its width and the
// wobble of the straight hand; on a narrower one, where the wobble alone says more, within
// half its width and twice that wobble (not round the edge of an area beside a thin way).
// On a wide road the straight hand, smoothed, wobbles about the road's middle: a line the hand
// keeps to one side of, by most of half its width, is a strip beside the road it meant (the
// land between a thin path and a house).
constexpr double kWideRoad = 6.0, kHandWobble = 3.0;  // px
constexpr double kMaxSideOnWide = 0.38;               // road widths, median to one side

// Three passes of a moving average over 2 * half + 1 points (close to a Gaussian); the ends
// stay, the window narrows towards them.
std::vector<Point> Smoothed(std::vector<Point> p, int half) {
    const int n = static_cast<int>(p.size());
    std::vector<Point> sum(n + 1);
    for (int pass = 0; pass < 3; ++pass) {
        sum[0] = {0, 0};
        for (int i = 0; i < n; ++i) {
            sum[i + 1] = {sum[i].x + p[i].x, sum[i].y + p[i].y};
        }
        for (int i = 1; i + 1 < n; ++i) {
            const int h = std::min({half, i, n - 1 - i});
            const double k = 2.0 * h + 1.0;
            p[i] = {(sum[i + h + 1].x - sum[i - h].x) / k, (sum[i + h + 1].y - sum[i - h].y) / k};
        }
    }
    return p;
}

// The nearest point of the polyline to q, searched from segment `from` onward within `ahead`
// segments (the line and the hand run the same way); its segment, distance and place.
struct Nearest {
    std::size_t segment = 0;
    double distance = 0.0;
    double along = 0.0;  // px from the segment's start to the nearest point
};
Nearest NearestOn(const std::vector<Point>& line, Point q, std::size_t from, std::size_t ahead) {
    Nearest best;
    best.distance = INFINITY;
    const std::size_t last = std::min(line.size() - 1, from + ahead);
    for (std::size_t i = from; i < last; ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0 ? std::clamp(((q.x - line[i].x) * dx + (q.y - line[i].y) * dy) / l2, 0.0, 1.0)
                   : 0.0;
        const double d = std::hypot(q.x - line[i].x - dx * t, q.y - line[i].y - dy * t);
        if (d < best.distance) {
            const double l = std::sqrt(l2);
            best = {i, d, t * l};
        }
    }
    return best;
}

}  // namespace

bool TrustLine(const TrustFigures& f, double roadWidth) {
    return f.jitter <= kMaxJitter && f.worstJitter <= kMaxStretchJitter &&
           f.straightRatio >= kMinStraightRatio && f.straightRatio <= kMaxStraightRatio &&
           f.lengthRatio >= kMinRatio && f.lengthRatio <= kMaxRatio &&
           f.medianApart <= kMaxApartWidths * roadWidth + kMaxApart &&
           (roadWidth < kWideRoad ? f.worstApart <= 0.5 * roadWidth + 2.0 * kHandWobble
                                  : (f.worstApart <= 0.5 * roadWidth + kHandWobble &&
                                     f.medianSide <= kMaxSideOnWide * roadWidth));
}

TrustFigures MeasureTrust(const std::vector<Point>& line, const std::vector<Pixel>& trace,
                          double roadWidth) {
    TrustFigures f;
    std::vector<Point> raw;
    raw.reserve(trace.size());
    for (const Pixel& s : trace) {
        raw.push_back({static_cast<double>(s.x), static_cast<double>(s.y)});
    }
    const double width = std::max(roadWidth, 3.0);
    f.width = roadWidth;
    const int handHalf = static_cast<int>(std::lround(std::max(6.0, 1.5 * width)));
    const std::vector<Point> hand = Smoothed(Resample(raw, 1.0), handHalf);
    const std::vector<Point> even = Resample(line, 1.0);
    // The line smoothed as the hand was: a bend that the smoothing cuts is cut in both alike.
    const double handLength = PolylineLength(hand);
    const double lineLength = PolylineLength(Smoothed(even, handHalf));
    f.lengthRatio = handLength > 0 ? lineLength / handLength : INFINITY;
    if (even.size() < 3 || hand.size() < 2) {
        return f;
    }
    // Jitter: the line's length against the line smoothed over about a road width.
    // Walking the line and the hand together: how far apart, and where along the hand.
    std::vector<double> apart, side;  // side: apart, signed by the side of the hand
    std::vector<std::size_t> nearest(even.size(), 0);  // the hand's segment nearest each point
    std::vector<double> handPlace(even.size(), 0.0);   // and the arc length along the hand there
    apart.reserve(even.size());
    std::size_t at = 0;
    std::vector<double> handAt(hand.size(), 0.0);  // arc length of each hand point
    for (std::size_t i = 1; i < hand.size(); ++i) {
        handAt[i] =
            handAt[i - 1] + std::hypot(hand[i].x - hand[i - 1].x, hand[i].y - hand[i - 1].y);
    }
    const std::size_t ahead = static_cast<std::size_t>(8.0 * width) + 40;
    for (std::size_t i = 0; i < even.size(); ++i) {
        const std::size_t back = static_cast<std::size_t>(2.0 * width) + 10;
        const Nearest n = NearestOn(hand, even[i], at > back ? at - back : 0, back + ahead);
        at = n.segment;
        nearest[i] = n.segment;
        handPlace[i] = handAt[n.segment] + n.along;
        apart.push_back(n.distance);
        const std::size_t k = std::min(n.segment + 1, hand.size() - 1);
        const double cross = (hand[k].x - hand[n.segment].x) * (even[i].y - hand[n.segment].y) -
                             (hand[k].y - hand[n.segment].y) * (even[i].x - hand[n.segment].x);
        side.push_back(cross < 0 ? -n.distance : n.distance);
    }
    // Jitter, where the hand runs straight over a few road widths (a name is written along a
    // straight stretch; a bend loses length to any smoothing, jitter or not): the line's
    // length over its length smoothed over about a road width, and the most it exceeds it by
    // within a stretch of a few road widths.
    const int half = std::max(2, static_cast<int>(std::lround(0.5 * width)));
    const std::vector<Point> calm = Smoothed(even, half);
    const int n = static_cast<int>(even.size());
    const int look = static_cast<int>(std::lround(2.0 * width)) + 5;
    double straightLength = 0.0, straightCalm = 0.0, straightHand = 0.0;
    std::vector<double> straightApart;   // distances to the hand where it runs straight
    std::vector<double> straightSide;    // and the same signed by side
    std::vector<double> excess(n, 0.0);  // per point: its step's length beyond the smoothed one
    const int handCount = static_cast<int>(hand.size());
    for (int i = 1; i < n; ++i) {
        const int at = static_cast<int>(nearest[i]);
        const Point a = hand[std::max(0, at - look)], m = hand[at];
        const Point b = hand[std::min(handCount - 1, at + look)];
        const double ux = m.x - a.x, uy = m.y - a.y, vx = b.x - m.x, vy = b.y - m.y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu > 0 && lv > 0 && (ux * vx + uy * vy) / (lu * lv) > kStraight) {
            const double e = std::hypot(even[i].x - even[i - 1].x, even[i].y - even[i - 1].y);
            const double c = std::hypot(calm[i].x - calm[i - 1].x, calm[i].y - calm[i - 1].y);
            straightHand += handPlace[i] - handPlace[i - 1];
            straightCalm += c;
            excess[i] = e - c;
            straightLength += e;
            straightApart.push_back(apart[i]);
            straightSide.push_back(side[i]);
            f.worstApart = std::max(f.worstApart, apart[i]);
        }
    }
    f.jitter = straightCalm > 0 ? straightLength / straightCalm - 1.0 : 0.0;
    f.straightRatio = straightHand > 0 ? straightCalm / straightHand : 1.0;
    const int stretch = static_cast<int>(std::lround(kJitterStretch * width)) + 20;
    double inStretch = 0.0;
    for (int i = 0; i < n; ++i) {
        inStretch += excess[i] - (i >= stretch ? excess[i - stretch] : 0.0);
        f.worstJitter = std::max(f.worstJitter, inStretch);
    }
    // Where the hand runs straight it cuts no corner: there the line keeps close to it unless
    // it runs on another road. A hand that bends all the way (hairpins) gives no such measure.
    if (straightApart.size() >= kFewStraight) {
        std::nth_element(straightApart.begin(), straightApart.begin() + straightApart.size() / 2,
                         straightApart.end());
        f.medianApart = straightApart[straightApart.size() / 2];
        std::nth_element(straightSide.begin(), straightSide.begin() + straightSide.size() / 2,
                         straightSide.end());
        f.medianSide = std::fabs(straightSide[straightSide.size() / 2]);
    }
    return f;
}

}  // namespace road
