// Prints how road following fares on every test picture: the sample map, the town plan and
// each web-map picture (tests/road/web_maps). Every road is traced by the seeded sloppy hand
// with six seeds, as in the accuracy test; per picture it prints each road's verdicts (the
// error against the true length between the clicks, or why it was refused) and a line of
// traces, followed, followed within 0.5 % and the worst followed error; at the end the same
// figures as one table. A report to read, not a test: it always ends with 0 unless a picture
// cannot be read.
//     road_map_table [NAME ...]     only the pictures whose name contains one of the NAMEs
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kSeeds = 6;
constexpr double kTolerance = 0.005;

struct Picture {
    std::string folder, name;
};

struct Tally {
    int traces = 0, followed = 0, within = 0;
    double worst = 0.0;  // the followed error of largest size, signed
};

const char* VerdictName(RoadVerdict verdict) {
    switch (verdict) {
        case kRoadFollowed:
            return "followed";
        case kRoadNoTrace:
            return "no-trace";
        case kRoadNoPicture:
            return "no-picture";
        case kRoadNoColour:
            return "no-colour";
        case kRoadNoPath:
            return "no-path";
        case kRoadOffRoad:
            return "off-road";
        case kRoadClicksOffLine:
            return "clicks-off";
        case kRoadTooLarge:
            return "too-large";
    }
    return "?";
}

std::vector<Picture> EveryPicture() {
    std::vector<Picture> out{{KELVARO_ROAD_PICTURES, "wanderkarte"},
                             {KELVARO_ROAD_PICTURES, "stadtplan"}};
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(KELVARO_WEB_MAPS, error)) {
        if (entry.path().extension() == ".ppm") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        out.push_back({KELVARO_WEB_MAPS, name});
    }
    return out;
}

// The map is placed at a screen point other than (0, 0), as in the accuracy test.
bool Report(const Picture& picture, Tally* tally) {
    TestMap map;
    std::string error;
    if (!ReadTestMap(picture.folder, picture.name, -37, 52, &map, &error)) {
        std::fprintf(stderr, "road_map_table: %s\n", error.c_str());
        return false;
    }
    std::printf("\n%s (%d x %d px)\n", picture.name.c_str(), map.picture.width, map.picture.height);
    for (const auto& [id, road] : map.roads) {
        std::printf("  %-4s %-26.26s %7.1f px ", id.c_str(), road.name.c_str(), road.length);
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const HandTrace hand = SloppyHand(road.points, seed * 7919u, map.picture);
            const RoadResult result = FollowRoad(map.picture, hand.samples);
            ++tally->traces;
            if (result.verdict != kRoadFollowed) {
                std::printf(" %9s", VerdictName(result.verdict));
                continue;
            }
            const double truth = TrueLengthBetweenClicks(road.points, hand);
            const double relative = (result.length - truth) / truth;
            ++tally->followed;
            tally->within += std::fabs(relative) <= kTolerance ? 1 : 0;
            if (std::fabs(relative) > std::fabs(tally->worst)) {
                tally->worst = relative;
            }
            std::printf(" %+8.2f%%", 100.0 * relative);
        }
        std::printf("\n");
    }
    std::printf("  traces %d, followed %d, within 0.5 %% %d, worst followed %+.2f %%\n",
                tally->traces, tally->followed, tally->within, 100.0 * tally->worst);
    return true;
}

bool Wanted(const std::string& name, int argc, char** argv) {
    if (argc < 2) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (name.find(argv[i]) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, Tally>> rows;
    bool readable = true;
    for (const Picture& picture : EveryPicture()) {
        if (!Wanted(picture.name, argc, argv)) {
            continue;
        }
        Tally tally;
        if (!Report(picture, &tally)) {
            readable = false;
            continue;
        }
        rows.emplace_back(picture.name, tally);
    }
    std::printf("\n| picture | traces | followed | within 0.5 %% | worst followed error |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const auto& [name, t] : rows) {
        std::printf("| %s | %d | %d | %d | %+.2f %% |\n", name.c_str(), t.traces, t.followed,
                    t.within, 100.0 * t.worst);
    }
    return readable ? 0 : 1;
}
