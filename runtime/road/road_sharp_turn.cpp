// Sharp turns of a thin road. The cross-sections that move the line onto the road's middle
// cannot reach into a corner: there the road's band is wider along the bisector than across,
// and on a thin road its soft edges (a pixel either side) add as much again, so the middle they
// find rounds the corner off with a radius of about the road's width. A rounded corner is
// shorter than the road's own by r (2 tan(turn / 2) - turn): little at a gentle bend, but at a
// sharp turn of a thin path (more still where another way meets it at the tip) a pixel or two,
// more than the accuracy a followed line promises on a short path.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kSharpTurn = 1.5;    // rad (about 86 degrees): a turn counted
constexpr double kMinRounding = 1.0;  // px: the least radius of the rounding
// The turn is measured between the line's direction this far before a point and after it:
// a few road widths, past the rounding.
constexpr int kMinArm = 8;  // px
constexpr double kArmWidths = 3.0;
// Past a half turn of this much the tangent grows without bound: the loss is counted as there.
constexpr double kMaxHalfTurn = 1.5;  // rad

}  // namespace

double SharpTurnLoss(const std::vector<Point>& line, double roadWidth) {
    const std::vector<Point> even = Resample(line, 1.0);
    const int n = static_cast<int>(even.size());
    const int k = std::max(kMinArm, static_cast<int>(std::lround(kArmWidths * roadWidth)));
    const double r = std::max(kMinRounding, roadWidth);
    const auto rounding = [r](double turn) {
        return r * (2.0 * std::tan(std::min(0.5 * turn, kMaxHalfTurn)) - turn);
    };
    double loss = 0.0, peak = 0.0;  // peak: the largest turn of the sharp turn under way
    for (int i = k; i + k < n; ++i) {
        const double ux = even[i].x - even[i - k].x, uy = even[i].y - even[i - k].y;
        const double vx = even[i + k].x - even[i].x, vy = even[i + k].y - even[i].y;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        double turn = 0.0;
        if (lu > 0 && lv > 0) {
            turn = std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
        }
        if (turn >= kSharpTurn) {
            peak = std::max(peak, turn);
        } else if (peak > 0.0) {
            loss += rounding(peak);
            peak = 0.0;
        }
    }
    if (peak > 0.0) {
        loss += rounding(peak);
    }
    return loss;
}

}  // namespace road
