// A street traced from a junction where a symbol is drawn on the road at the start click, as a
// web map draws a traffic signal: a dark block whose lamps leave slivers of the white fill
// between them. The sliver nearest the click is a pixel across, yet the street beside it is
// wide; measured by the sliver, the neighbourhood the background test looks at is so small that
// the two streets' fill seems to cover it, and the street was refused as land.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kWidth = 360, kHeight = 200;
constexpr std::uint32_t kLand = 0xF2EFE9, kFill = 0xFFFFFF, kSymbol = 0x545454;
constexpr double kStartX = 60.0, kEndX = 320.0, kRoadY = 100.0;

struct Scene {
    double fillHalf;   // px, half the width of the traced street
    double crossHalf;  // px, half the width of the cross street at kStartX
};

// The traced street along kRoadY, a cross street at kStartX, and the symbol (5 x 11 px,
// slivers 3 px long every 4 px) where the trace starts.
ScreenPicture Draw(const Scene& s) {
    ScreenPicture picture = PlainPicture(40, 30, kWidth, kHeight, kLand);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const double dx = x - kStartX, dy = y - kRoadY;
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            if (std::fabs(dy) <= s.fillHalf || std::fabs(dx) <= s.crossHalf) {
                p = kFill;
            }
            if (std::fabs(dx) <= 2 && std::fabs(dy) <= 5) {
                const bool sliver = std::fabs(dx) <= 1 && static_cast<int>(std::fabs(dy)) % 4 == 2;
                p = sliver ? kFill : kSymbol;
            }
        }
    }
    return picture;
}

TEST(RoadSymbol, StreetFromASymbolOnAJunctionIsFollowed) {
    const struct {
        const char* what;
        Scene scene;
    } kCases[] = {
        {"a street 15 px wide, a cross street 9 px", {7.0, 4.0}},
        {"a street 13 px wide, a cross street 11 px", {6.0, 5.0}},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = Draw(c.scene);
        const std::vector<RoadPoint> line = {{kStartX, kRoadY}, {kEndX, kRoadY}};
        EXPECT_TRUE(FollowedWithinHalfAPercent(picture, line, 3)) << c.what;
    }
}

}  // namespace
