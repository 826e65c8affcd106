// Prints how measuring click by click fares on every test picture: the sample map, the town
// plan and each web-map picture (tests/road/web_maps). Every road is clicked along with three
// seeds as in the accuracy test (road_waypoint_route.h); per road it prints the error of each
// route against the true length between the end clicks, or why a way was refused, and per
// picture a line of routes, routes within 0.5 % and the worst error. A report to read, not a
// test: it always ends with 0 unless a picture cannot be read.
//     road_waypoint_table [NAME ...]     only the pictures whose name contains one of the NAMEs
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/road/road_waypoint_route.h"

namespace {

constexpr std::uint32_t kSeeds = 3;
constexpr double kTolerance = 0.005;

bool Wanted(const std::string& name, int argc, char** argv) {
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i)
        if (name.find(argv[i]) != std::string::npos)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pictures = {
        {KELVARO_ROAD_PICTURES, "wanderkarte"}, {KELVARO_ROAD_PICTURES, "stadtplan"}};
    std::vector<std::string> web;
    for (const auto& entry : std::filesystem::directory_iterator(KELVARO_WEB_MAPS))
        if (entry.path().extension() == ".ppm")
            web.push_back(entry.path().stem().string());
    std::sort(web.begin(), web.end());
    for (const std::string& name : web) pictures.push_back({KELVARO_WEB_MAPS, name});
    for (const auto& [folder, name] : pictures) {
        if (!Wanted(name, argc, argv))
            continue;
        TestMap map;
        std::string error;
        if (!ReadTestMap(folder, name, 0, 0, &map, &error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        std::printf("\n%s (%d x %d px)\n", name.c_str(), map.picture.width, map.picture.height);
        int routes = 0, within = 0;
        double worst = 0.0;
        for (const auto& [id, road] : map.roads) {
            std::printf("  %-4s %-26s %7.1f px", id.c_str(), road.name.c_str(), road.length);
            for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
                const ClickedRoute route = MeasureClicked(
                    map.picture, road, ClicksAlong(road, map.picture, seed * 104729u));
                ++routes;
                if (route.verdict != kRoadFollowed) {
                    std::printf("  refused(%d)", static_cast<int>(route.verdict));
                    continue;
                }
                const double e = (route.length - route.truth) / route.truth;
                within += std::fabs(e) <= kTolerance ? 1 : 0;
                if (std::fabs(e) > std::fabs(worst))
                    worst = e;
                std::printf("  %+9.2f%%", 100.0 * e);
            }
            std::printf("\n");
        }
        std::printf("  routes %d, within 0.5 %% %d, worst %+.2f %%\n", routes, within,
                    100.0 * worst);
    }
    return 0;
}
