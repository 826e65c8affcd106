// The measuring arithmetic. A segment is the Euclidean length between two cursor samples; the
// distance text splits metres into whole kilometres and the metres below one kilometre, each
// written by IntToText and joined as "k,mmm km" (the metres padded on the left with zeros to
// three characters, a minus sign counting as one).
//
// Coordinate differences are formed in 64 bits, so points at the two ends of the 32-bit range
// give their true distance. Distances beyond what 32-bit kilometres can show (a huge scale
// typed by the user) saturate to the largest text, and NaN shows as 0,000 km.
#include "app/distance.h"

#include <cmath>
#include <cstdint>

#include "runtime/values/number_text.h"

namespace {

// Truncates toward zero; NaN gives 0 and values beyond the 32-bit range the nearest end.
std::int32_t TruncateSaturated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return INT32_MAX;
    }
    if (value <= -2147483649.0) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

double AbsoluteDifference(std::int32_t a, std::int32_t b) {
    return std::fabs(static_cast<double>(std::int64_t{a} - std::int64_t{b}));
}

}  // namespace

double SegmentLength(ScreenPoint a, ScreenPoint b) {
    const double dy = AbsoluteDifference(a.y, b.y);
    const double dx = AbsoluteDifference(a.x, b.x);
    const double q = dy * dy + dx * dx;
    return q > 0.5 ? std::sqrt(q) : q;
}

RtString DistanceText(double metresPerScale, double pixelsPerScale, double pathLength) {
    const double distance = metresPerScale / pixelsPerScale * pathLength;
    const std::int32_t kilometres = TruncateSaturated(distance * 0.001);
    std::int32_t metres =
        TruncateSaturated(distance - static_cast<double>(std::int64_t{kilometres} * 1000));
    // Only a saturated kilometre count leaves more than 999 metres over.
    if (metres > 999) {
        metres = 999;
    } else if (metres < -999) {
        metres = -999;
    }
    const RtString k = IntToText(kilometres);
    const RtString r = IntToText(metres);
    return Concat(Concat(Concat(Concat(k, ","), Repeat("0", 3 - Length(r))), r), " km");
}
