// The web-map pictures (tests/road/web_maps, real OpenStreetMap data in the standard style)
// and their records: every checked-in picture reaches the build and loads, each record agrees
// with its picture (size, lengths in pixels and metres, lines inside the picture with the
// margin the records promise), the scaled and JPEG copies carry the zoom-17 picture's lines
// moved the way bilinear scaling moves pixel middles, and the white streets' lines run on
// white pixels, where the same lines moved across the street do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/road/road_pictures.h"

namespace {

constexpr double kMargin = 25.0;     // px a centre line keeps from the picture's edges
constexpr double kMinLength = 80.0;  // px of the shortest road
constexpr double kRounding = 0.011;  // points are recorded to 1/100 px
// Least channel of a white pixel: on the line, near-white (a name's halo blended by scaling
// counts); beside it, the street's own pure white only, so that the pale land tones beside a
// street (the band under a sidewalk's dashes, 247,245,241) are not taken for another street.
constexpr std::uint32_t kNearWhite = 240, kStreetWhite = 250;

// Streets of a real map where white lies beside the line for a reason of the map itself, with
// the bounds that hold for them instead (on the line at least, beside it at most). Everywhere
// else the bounds are 35 % and 20 %.
struct WhiteBeside {
    const char* area;  // the pictures whose name starts with this
    const char* road;
    double onLine, beside;
};
constexpr WhiteBeside kWhiteBeside[] = {
    // Avenida 0 in Cucuta: two one-way carriageways a street's width apart in one white band,
    // the name, arrows and traffic signals drawn over it.
    {"cucuta_", "r1", 0.3, 1.0},
    {"cucuta_", "r2", 0.3, 1.0},
    // Calle 9A 1: a white service lane runs beside it for a fifth of its length.
    {"cucuta_", "r7", 0.35, 0.3},
};

// The names of the checked-in pictures, from the source folder.
std::vector<std::string> CheckedIn() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KELVARO_WEB_MAPS_SOURCE)) {
        if (entry.path().extension() == ".png") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The share of points every 2 px along the line, moved by `shift` px across it, whose pixel
// is white (every channel at least `least`).
double WhiteShare(const ScreenPicture& picture, const std::vector<RoadPoint>& line, double shift,
                  std::uint32_t least) {
    int white = 0, total = 0;
    for (double s = 0.0, length = PolylineLength(line); s <= length; s += 2.0) {
        const std::vector<RoadPoint> around =
            Piece(line, std::max(0.0, s - 2.0), std::min(length, s + 2.0));
        const double dx = around.back().x - around.front().x;
        const double dy = around.back().y - around.front().y, d = std::hypot(dx, dy);
        const RoadPoint p = Piece(line, s, s).front();
        const long x = std::lround(p.x - dy / d * shift), y = std::lround(p.y + dx / d * shift);
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
            continue;
        }
        const std::uint32_t rgb = picture.pixels[y * picture.width + x];
        white +=
            ((rgb >> 16) & 0xFF) >= least && ((rgb >> 8) & 0xFF) >= least && (rgb & 0xFF) >= least;
        ++total;
    }
    return total == 0 ? 0.0 : static_cast<double>(white) / total;
}

TEST(RoadWebMaps, EveryRecordAgreesWithItsPicture) {
    const std::vector<std::string> names = CheckedIn();
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TestMap map;
        ASSERT_TRUE(LoadTestMap(KELVARO_WEB_MAPS, name, 0, 0, &map));
        EXPECT_EQ(map.recordWidth, map.picture.width);
        EXPECT_EQ(map.recordHeight, map.picture.height);
        EXPECT_GT(map.metresPerPixel, 0.1);
        EXPECT_LT(map.metresPerPixel, 3.0);
        for (const auto& [id, road] : map.roads) {
            SCOPED_TRACE(id);
            EXPECT_NEAR(PolylineLength(road.points), road.length, 0.02);
            // Metres are written to a decimetre; the vector pictures take them at each piece's
            // own latitude, which differs from the picture's scale by up to 2 in 10 000.
            EXPECT_NEAR(map.metres.at(id), road.length * map.metresPerPixel,
                        0.06 + 2e-4 * map.metres.at(id));
            EXPECT_GE(road.length, kMinLength);
            for (const RoadPoint& p : road.points) {
                EXPECT_GE(std::min(p.x, p.y), kMargin - kRounding);
                EXPECT_LE(p.x, map.picture.width - 1 - kMargin + kRounding);
                EXPECT_LE(p.y, map.picture.height - 1 - kMargin + kRounding);
            }
        }
    }
}

// The copies' names: <area>_z17_<s125|s150|q60|s125_q60>.
TEST(RoadWebMaps, CopiesCarryTheLinesOfTheirZoom17Picture) {
    int copies = 0;
    for (const std::string& name : CheckedIn()) {
        const std::size_t at = name.find("_z17_");
        if (at == std::string::npos) {
            continue;
        }
        SCOPED_TRACE(name);
        const double scale = name.find("_s125") != std::string::npos   ? 1.25
                             : name.find("_s150") != std::string::npos ? 1.5
                                                                       : 1.0;
        TestMap original, copy;
        ASSERT_TRUE(LoadTestMap(KELVARO_WEB_MAPS, name.substr(0, at + 4), 0, 0, &original));
        ASSERT_TRUE(LoadTestMap(KELVARO_WEB_MAPS, name, 0, 0, &copy));
        ++copies;
        EXPECT_EQ(copy.picture.width, std::lround(original.picture.width * scale));
        EXPECT_EQ(copy.picture.height, std::lround(original.picture.height * scale));
        EXPECT_NEAR(copy.metresPerPixel * scale, original.metresPerPixel, 1e-5);
        ASSERT_EQ(copy.roads.size(), original.roads.size());
        for (const auto& [id, road] : original.roads) {
            SCOPED_TRACE(id);
            ASSERT_EQ(copy.roads.count(id), 1u);
            const TestRoad& moved = copy.roads.at(id);
            EXPECT_EQ(moved.name, road.name);
            EXPECT_NEAR(copy.metres.at(id), original.metres.at(id), 0.15);
            ASSERT_EQ(moved.points.size(), road.points.size());
            for (std::size_t i = 0; i < road.points.size(); ++i) {
                EXPECT_NEAR(moved.points[i].x, (road.points[i].x + 0.5) * scale - 0.5,
                            scale * kRounding);
                EXPECT_NEAR(moved.points[i].y, (road.points[i].y + 0.5) * scale - 0.5,
                            scale * kRounding);
            }
        }
    }
    EXPECT_GE(copies, 4);
}

// On the standard-style pictures as rendered and scaled (not the JPEG copies): the white
// streets' centre lines lie on white pixels, where names and things drawn over the street leave
// them white (at least 35 % of the points), and the same lines moved a street's width to one
// side lie on land and buildings (at most 20 % of the street's pure white; the pale land
// beside a sidewalk is near-white but not the street).
TEST(RoadWebMaps, WhiteStreetsLieOnWhitePixels) {
    int streets = 0;
    for (const std::string& name : CheckedIn()) {
        // The standard style's pictures as rendered and scaled: the vector style draws
        // carriageways side by side, a street's width apart.
        if (name.find("_q60") != std::string::npos || name.find("_z") == std::string::npos) {
            continue;
        }
        SCOPED_TRACE(name);
        TestMap map;
        ASSERT_TRUE(LoadTestMap(KELVARO_WEB_MAPS, name, 0, 0, &map));
        // The street's width: 1 m on the ground is about 1 px at zoom 17 (these latitudes).
        const double across = 12.0 * 0.9 / map.metresPerPixel;
        for (const auto& [id, road] : map.roads) {
            if (road.kind != "road" || road.colour != 0xFFFFFF) {
                continue;
            }
            SCOPED_TRACE(id);
            ++streets;
            // A short street with its name over most of it keeps 38 % on a scaled copy.
            double onLine = 0.35, beside = 0.2;
            for (const WhiteBeside& known : kWhiteBeside) {
                if (name.rfind(known.area, 0) == 0 && id == known.road) {
                    onLine = known.onLine;
                    beside = known.beside;
                }
            }
            EXPECT_GE(WhiteShare(map.picture, road.points, 0.0, kNearWhite), onLine);
            EXPECT_LE(std::max(WhiteShare(map.picture, road.points, across, kStreetWhite),
                               WhiteShare(map.picture, road.points, -across, kStreetWhite)),
                      beside);
        }
    }
    EXPECT_GE(streets, 20);
}

}  // namespace
