// The test maps read from the build's pictures, the sloppy hand and the truth between its
// clicks (see road_pictures.h).
#include "tests/road/road_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ReadPpm(const std::string& path, ScreenPicture* picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    std::int32_t width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (!in || magic != "P6" || depth != 255 || width <= 0 || height <= 0) {
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        return false;
    }
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < picture->pixels.size(); ++i) {
        picture->pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) |
                             (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    return true;
}

std::vector<RoadPoint> ReadPoints(std::istringstream& words) {
    std::vector<RoadPoint> out;
    std::string pair;
    while (words >> pair) {
        RoadPoint p{};
        if (std::sscanf(pair.c_str(), "%lf,%lf", &p.x, &p.y) == 2) {
            out.push_back(p);
        }
    }
    return out;
}

RoadPoint At(const std::vector<RoadPoint>& line, double s) {
    double walked = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double seg = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        if (seg > 0 && walked + seg >= s) {
            const double t = std::clamp((s - walked) / seg, 0.0, 1.0);
            return {line[i - 1].x + (line[i].x - line[i - 1].x) * t,
                    line[i - 1].y + (line[i].y - line[i - 1].y) * t};
        }
        walked += seg;
    }
    return s <= 0 ? line.front() : line.back();
}

}  // namespace

bool ReadTestMap(const std::string& folder, const std::string& name, std::int32_t left,
                 std::int32_t top, TestMap* map, std::string* error) {
    const std::string path = folder + "/" + name;
    if (!ReadPpm(path + ".ppm", &map->picture)) {
        *error = "cannot read " + path + ".ppm";
        return false;
    }
    map->picture.left = left;
    map->picture.top = top;
    std::ifstream in(path + ".txt");
    if (!in) {
        *error = "cannot read " + path + ".txt";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "road") {
            TestRoad road;
            std::string colour;
            double metres = 0.0;
            words >> road.id >> road.kind >> colour >> road.length >> metres;
            std::getline(words, road.name);
            if (colour.size() == 7 && colour[0] == '#') {
                road.colour =
                    static_cast<std::uint32_t>(std::strtoul(colour.c_str() + 1, nullptr, 16));
            }
            if (!road.name.empty() && road.name[0] == ' ') {
                road.name.erase(0, 1);
            }
            map->metres[road.id] = metres;
            map->roads[road.id] = road;
        } else if (key == "points") {
            std::string id;
            words >> id;
            map->roads[id].points = ReadPoints(words);
        } else if (key == "image") {
            words >> map->recordWidth >> map->recordHeight;
        } else if (key == "metres_per_pixel") {
            words >> map->metresPerPixel;
        }
    }
    if (map->roads.empty()) {
        *error = "no roads in " + path + ".txt";
        return false;
    }
    for (const auto& [id, road] : map->roads) {
        if (road.points.size() < 2) {
            *error = "road " + id + " of " + path + ".txt has fewer than two points";
            return false;
        }
    }
    return true;
}

bool LoadTestMap(const std::string& folder, const std::string& name, std::int32_t left,
                 std::int32_t top, TestMap* map) {
    std::string error;
    if (!ReadTestMap(folder, name, left, top, map, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    return true;
}

ScreenPicture PlainPicture(std::int32_t left, std::int32_t top, std::int32_t width,
                           std::int32_t height, std::uint32_t rgb) {
    ScreenPicture picture;
    picture.left = left;
    picture.top = top;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb);
    return picture;
}

TracePoint OnScreen(const ScreenPicture& picture, RoadPoint p) {
    return {static_cast<std::int32_t>(std::lround(p.x)) + picture.left,
            static_cast<std::int32_t>(std::lround(p.y)) + picture.top};
}

double PolylineLength(const std::vector<RoadPoint>& line) {
    double sum = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        sum += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    }
    return sum;
}

double ProjectOnto(const std::vector<RoadPoint>& line, RoadPoint p, double from, double to) {
    double best = INFINITY, bestAt = from, walked = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
        const double seg = std::hypot(dx, dy);
        if (seg > 0 && walked + seg >= from && walked <= to) {
            double t = ((p.x - line[i - 1].x) * dx + (p.y - line[i - 1].y) * dy) / (seg * seg);
            t = std::clamp(t, std::max(0.0, (from - walked) / seg),
                           std::min(1.0, (to - walked) / seg));
            const double d = std::hypot(p.x - line[i - 1].x - dx * t, p.y - line[i - 1].y - dy * t);
            if (d < best) {
                best = d;
                bestAt = walked + seg * t;
            }
        }
        walked += seg;
    }
    return bestAt;
}

std::vector<RoadPoint> Piece(const std::vector<RoadPoint>& line, double from, double to) {
    std::vector<RoadPoint> out{At(line, from)};
    double walked = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        walked += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        if (walked > from && walked < to) {
            out.push_back(line[i]);
        }
    }
    out.push_back(At(line, to));
    return out;
}

HandTrace SloppyHand(const std::vector<RoadPoint>& centre, std::uint32_t seed,
                     const ScreenPicture& picture) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    std::normal_distribution<double> tremor(0.0, 0.7);
    const double total = PolylineLength(centre);
    // The line every half pixel, and the hand's path: the line smoothed along its length
    // (corners cut), the cut held to at most maxCut.
    const double step = 0.5;
    const int n = static_cast<int>(total / step) + 1;
    std::vector<RoadPoint> c(n);
    for (int i = 0; i < n; ++i) {
        c[i] = At(centre, std::min(total, i * step));
    }
    const double sigma = uniform(3.0, 14.0), maxCut = uniform(4.0, 10.0);
    const int reach = static_cast<int>(3 * sigma / step);
    std::vector<RoadPoint> hand(n);
    for (int i = 0; i < n; ++i) {
        double sx = 0, sy = 0, sw = 0;
        for (int k = std::max(0, i - reach); k <= std::min(n - 1, i + reach); ++k) {
            const double w = std::exp(-0.5 * std::pow((k - i) * step / sigma, 2));
            sx += w * c[k].x;
            sy += w * c[k].y;
            sw += w;
        }
        double dx = sx / sw - c[i].x, dy = sy / sw - c[i].y;
        const double cut = std::hypot(dx, dy);
        if (cut > maxCut) {
            dx *= maxCut / cut;
            dy *= maxCut / cut;
        }
        hand[i] = {c[i].x + dx, c[i].y + dy};
    }
    // Wobble across the road: two waves, together at most `wobble` px off.
    const double wobble = uniform(3.0, 6.0);
    const double l1 = uniform(60, 160), l2 = uniform(20, 50), p1 = uniform(0, 2 * kPi),
                 p2 = uniform(0, 2 * kPi);
    const double speed = uniform(150, 400), speedWave = uniform(100, 300);
    auto clampToPicture = [&picture](RoadPoint p) {
        const double x = std::clamp(std::round(p.x), 0.0, picture.width - 1.0);
        const double y = std::clamp(std::round(p.y), 0.0, picture.height - 1.0);
        return TracePoint{static_cast<std::int32_t>(x) + picture.left,
                          static_cast<std::int32_t>(y) + picture.top};
    };
    HandTrace out;
    auto click = [&](RoadPoint p) {
        const double r = uniform(0.0, 2.0), a = uniform(0, 2 * kPi);
        const TracePoint t = clampToPicture({p.x + r * std::cos(a), p.y + r * std::sin(a)});
        out.samples.push_back(t);
        return RoadPoint{static_cast<double>(t.x - picture.left),
                         static_cast<double>(t.y - picture.top)};
    };
    out.startClick = click(c.front());
    for (double s = 0.0;;) {
        const double v =
            std::clamp(speed * (1 + 0.3 * std::sin(2 * kPi * s / speedWave)), 150.0, 400.0);
        s += v * 0.05;
        if (s >= total) {
            break;
        }
        const int i = std::min(n - 1, static_cast<int>(s / step));
        const int a = std::max(0, i - 2), b = std::min(n - 1, i + 2);
        const double tx = c[b].x - c[a].x, ty = c[b].y - c[a].y, tl = std::hypot(tx, ty);
        const double across = wobble * (0.6 * std::sin(2 * kPi * s / l1 + p1) +
                                        0.4 * std::sin(2 * kPi * s / l2 + p2));
        const RoadPoint p{hand[i].x - ty / tl * across + tremor(rng),
                          hand[i].y + tx / tl * across + tremor(rng)};
        out.samples.push_back(clampToPicture(p));
    }
    out.endClick = click(c.back());
    return out;
}

double TrueLengthBetweenClicks(const std::vector<RoadPoint>& centre, const HandTrace& hand) {
    constexpr double kBeyondEnds = 15.0;
    auto beyond = [](RoadPoint end, RoadPoint before) {
        const double dx = end.x - before.x, dy = end.y - before.y, d = std::hypot(dx, dy);
        return RoadPoint{end.x + dx / d * kBeyondEnds, end.y + dy / d * kBeyondEnds};
    };
    std::vector<RoadPoint> extended = centre;
    extended.insert(extended.begin(), beyond(centre[0], centre[1]));
    extended.push_back(beyond(centre.back(), centre[centre.size() - 2]));
    const double total = PolylineLength(extended);
    const double from = ProjectOnto(extended, hand.startClick, 0.0, 2 * kBeyondEnds);
    const double to = ProjectOnto(extended, hand.endClick, total - 2 * kBeyondEnds, total);
    return to - from;
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

testing::AssertionResult FollowedWithinHalfAPercent(const ScreenPicture& picture,
                                                    const std::vector<RoadPoint>& line,
                                                    std::uint32_t seeds) {
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        const HandTrace hand = SloppyHand(line, seed, picture);
        const RoadResult result = FollowRoad(picture, hand.samples);
        if (result.verdict != kRoadFollowed) {
            return testing::AssertionFailure() << "seed " << seed << ": verdict " << result.verdict;
        }
        const double truth = TrueLengthBetweenClicks(line, hand);
        if (std::fabs(result.length - truth) > 0.005 * truth) {
            return testing::AssertionFailure()
                   << "seed " << seed << ": " << result.length << " px, true " << truth << " px";
        }
    }
    return testing::AssertionSuccess();
}
