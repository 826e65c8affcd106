#include "app/distance.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Bytes(const RtString& s) {
    return std::string(s.Data(), s.Size());
}

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DistanceTextTest, SplitsMetresIntoKilometresAndPaddedMetres) {
    const std::pair<double, const char*> cases[] = {
        {1234.56, "1,234 km"},
        {56.7, "0,056 km"},
        {2500.0, "2,500 km"},
        {999.9, "0,999 km"},
        {1000.0, "1,000 km"},
        {20000.0, "20,000 km"},
        {0.0, "0,000 km"},
        {5.0, "0,005 km"},
        {-500.0, "0,-500 km"},
        {-1500.0, "-1,-500 km"},
        {-56.7, "0,-56 km"},  // the minus sign counts as one of the three places
        {-5.0, "0,0-5 km"},
        // Kilometres times 1000 no longer fit 32 bits: still the right remainder.
        {3e9 + 12.5, "3000000,012 km"},
        {2147483647999.9, "2147483647,999 km"},
        {-2147483648999.9, "-2147483648,-999 km"},
    };
    for (const auto& [metres, text] : cases) {
        EXPECT_EQ(Bytes(DistanceText(metres, 1.0, 1.0)), text) << metres;
    }
}

TEST(DistanceTextTest, DistancesBeyondThirtyTwoBitKilometresSaturate) {
    const std::pair<double, const char*> cases[] = {
        {2147483648000.0, "2147483647,999 km"},
        {1e300, "2147483647,999 km"},
        {kInf, "2147483647,999 km"},
        {-1e300, "-2147483648,-999 km"},
        {-kInf, "-2147483648,-999 km"},
        {std::nan(""), "0,000 km"},
    };
    for (const auto& [metres, text] : cases) {
        EXPECT_EQ(Bytes(DistanceText(metres, 1.0, 1.0)), text) << metres;
    }
}

TEST(DistanceTextTest, AppliesTheScaleDividingFirst) {
    // The default scale: 1000 metres per 200 pixels.
    EXPECT_EQ(Bytes(DistanceText(1000.0, 200.0, 200.0)), "1,000 km");
    EXPECT_EQ(Bytes(DistanceText(1000.0, 200.0, 0.0)), "0,000 km");
    EXPECT_EQ(Bytes(DistanceText(1000.0, 200.0, 1.5)), "0,007 km");
    EXPECT_EQ(Bytes(DistanceText(-1000.0, 200.0, 300.0)), "-1,-500 km");
    // 1 / 49 * 49 is 0.9999999999999999, 1 * 49 / 49 would be 1.
    EXPECT_EQ(Bytes(DistanceText(1.0, 49.0, 49000.0)), "0,999 km");
}

TEST(SegmentLengthTest, IsTheStraightLineLengthInEitherOrder) {
    struct Case {
        ScreenPoint a, b;
        double length;
    };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5.0},
        {{10, 20}, {10, 20}, 0.0},
        {{0, 0}, {1, 1}, std::sqrt(2.0)},
        {{0, 0}, {0, -1}, 1.0},
        {{-3, -4}, {3, 4}, 10.0},
        // Differences that do not fit 32 bits.
        {{INT32_MIN, 0}, {INT32_MAX, 0}, 4294967295.0},
        {{0, INT32_MIN}, {0, INT32_MAX}, 4294967295.0},
        {{INT32_MIN, INT32_MIN},
         {INT32_MAX, INT32_MAX},
         std::sqrt(2.0 * (4294967295.0 * 4294967295.0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentLength(c.a, c.b), c.length) << c.a.x << "," << c.a.y;
        EXPECT_EQ(SegmentLength(c.b, c.a), c.length) << c.b.x << "," << c.b.y;
    }
}

}  // namespace
