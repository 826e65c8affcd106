// The colour choice in a noisy picture (saved as JPEG): every pixel of the land is scattered a few
// steps per channel around the land's colour, so no one colour of it is common, and by one ink
// none of them fills much of a window. The land must still be told for background, or its commonest
// speck is taken for the road's colour and the whole land for the road. A dashed path bends
// across the land; the hand traces it. Without noise the path's ink is the road's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_steps.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kLand = 0xE0DFDF, kDash = 0xFA8072, kGap = 0xF6F0EE;
constexpr double kCornerX = 60.0, kCornerY = 330.0, kTopY = 30.0, kRightX = 400.0;

// Each channel moved by up to `scatter` steps, the same for a pixel every time.
std::uint32_t Scattered(std::uint32_t rgb, std::int32_t x, std::int32_t y, int scatter) {
    if (scatter == 0) {
        return rgb;
    }
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        h = h * 1103515245u + 12345u;
        const int v = static_cast<int>((rgb >> shift) & 0xFF) +
                      static_cast<int>((h >> 16) % (2 * scatter + 1)) - scatter;
        out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// A dashed path 5 px wide, down from (60, 30) to (60, 330) and right to (400, 330), on land.
ScreenPicture DrawNoisy(int scatter) {
    ScreenPicture picture = PlainPicture(0, 0, 440, 370, kLand);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const bool down = std::fabs(x - kCornerX) + std::max(0.0, y - kCornerY) <=
                              std::fabs(y - kCornerY) + std::max(0.0, kCornerX - x);
            const double across = down ? std::hypot(x - kCornerX, std::max(0.0, y - kCornerY))
                                       : std::hypot(y - kCornerY, std::max(0.0, kCornerX - x));
            const double along = down ? y - kTopY : (kCornerY - kTopY) + (x - kCornerX);
            std::uint32_t base = kLand;
            if (across <= 2.5) {
                base = std::fmod(along, 7.0) < 4.0 ? kDash : kGap;
            }
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                Scattered(base, x, y, scatter);
        }
    }
    return picture;
}

std::vector<road::Pixel> TraceOfThePath() {
    std::vector<road::Pixel> trace;
    auto add = [&](double x, double y) {
        trace.push_back(
            {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))});
    };
    add(kCornerX, kTopY);
    for (double y = kTopY + 9.0; y < kCornerY; y += 9.0) {
        add(kCornerX + std::sin(y / 11.0), y);
    }
    for (double x = kCornerX + 6.0; x < kRightX; x += 9.0) {
        add(x, kCornerY + std::sin(x / 11.0));
    }
    add(kRightX, kCornerY);
    return trace;
}

TEST(RoadNoisyPicture, TheScatteredLandIsNotTakenForTheRoad) {
    const std::vector<road::Pixel> trace = TraceOfThePath();
    for (const int scatter : {0, 8, 10}) {
        const ScreenPicture picture = DrawNoisy(scatter);
        for (const std::int32_t reach : {16, 24, 40}) {
            road::RoadColour colour;
            const bool found = road::ChooseRoadColour(picture, trace, reach, &colour);
            if (scatter == 0) {
                ASSERT_TRUE(found) << "reach " << reach;
                EXPECT_EQ(colour.rgb, kDash) << "reach " << reach;
            } else if (found) {
                // Within the scatter of the land's colour: a speck of the land.
                EXPECT_GT(road::ColourDistance(colour.rgb, kLand), scatter * std::sqrt(3.0))
                    << "scatter " << scatter << " reach " << reach << " colour " << std::hex
                    << colour.rgb;
            }
        }
    }
}

}  // namespace
