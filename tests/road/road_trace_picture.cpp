// Shows why one trace of the accuracy table was followed or refused: for one picture, road and
// seed (as road_map_table numbers them, 1 to 6) it prints the verdict and, for each reach the
// driver looks for the road's colour in, the colour taken, the road's width found, the stretch
// off the road, how far each click lies from the centre line and how far that line runs from
// the true one; and it draws a crop around the trace, enlarged, as a PNG: the true centre line
// green, the hand's trace red, the least-cost way yellow, the centre line of the nearest reach
// blue, the start click magenta and the end click cyan. A report to read, not a test.
//     road_trace_picture NAME ROAD SEED OUT.png [SCALE]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/road/road_following.h"
#include "runtime/road/road_steps.h"
#include "tests/road/road_pictures.h"

namespace {

// The reaches road_following.cpp tries, in its order.
constexpr std::int32_t kReaches[] = {16, 24, 40, 8};
// Only used to size the crop; a trace touching the picture's edge gets a smaller margin on that
// side, because the crop is clipped to the picture.
constexpr std::int32_t kMargin = 30;  // px of picture around the trace in the crop

// Indexed directly by a RoadVerdict value, so the order of these names has to match the verdicts'
// numbering.
const char* const kVerdictNames[] = {"followed", "no-trace",   "no-picture", "no-colour", "no-path",
                                     "off-road", "clicks-off", "too-large",  "not-sure"};

// Each segment is projected onto, with the projection clamped to the segment's ends. For example,
// segment (0,0)-(10,0) and p = (12,3) give t = 1.2, clamped to 1, so the distance is hypot(2,3) ≈
// 3.6. A zero-length segment counts as its start point, and a line of fewer than two points gives
// infinity.
double DistanceToLine(const std::vector<road::Point>& line, road::Point p) {
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0 ? std::clamp(((p.x - line[i].x) * dx + (p.y - line[i].y) * dy) / l2, 0.0, 1.0)
                   : 0.0;
        best = std::min(best, std::hypot(p.x - line[i].x - dx * t, p.y - line[i].y - dy * t));
    }
    return best;
}

// The median distance of the line's middle 80 % from the true centre line, px.
double MedianApart(const std::vector<road::Point>& line, const std::vector<road::Point>& truth) {
    std::vector<double> d;
    // The middle 80 % by point count: 50 points give indices 5 to 44. A line of 0 or 1 points
    // leaves this empty.
    for (std::size_t i = line.size() / 10; i < line.size() * 9 / 10; ++i) {
        d.push_back(DistanceToLine(truth, line[i]));
    }
    if (d.empty()) {
        return -1.0;
    }
    // No averaging: with an even count this takes the upper of the two middle values.
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2];
}

// The CRC-32 that ends each PNG chunk, computed bit by bit without a table. It starts from all
// ones and is inverted at the end.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void Put32(std::string* out, std::uint32_t v) {
    // PNG integers are big-endian, so the most significant byte goes first.
    for (int s = 24; s >= 0; s -= 8) out->push_back(static_cast<char>((v >> s) & 0xFF));
}

// An RGB picture as a PNG whose pixel data are stored without compression.
bool WritePng(const char* path, int width, int height, const std::vector<std::uint32_t>& rgb) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Every PNG scanline begins with a filter-type byte; 0 means the row's bytes are stored as
        // they are.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = rgb[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<char>(v >> 16));
            raw.push_back(static_cast<char>(v >> 8));
            raw.push_back(static_cast<char>(v));
        }
    }
    // The image data are wrapped as a zlib stream of stored (uncompressed) deflate blocks. Each
    // block holds at most 65535 bytes, and an Adler-32 checksum of the raw bytes follows the
    // blocks.
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    // The at == 0 test still writes one empty final block when raw is empty, so the stream is
    // never left without a block.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // The first header byte marks the last block, the one whose bytes reach the end of raw.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        // A stored block's header gives the length and then its ones' complement, each
        // little-endian, unlike the big-endian PNG fields.
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
    }
    // Adler-32: a running byte sum a and a sum of those sums b, both modulo 65521. They are packed
    // as b in the high 16 bits and a in the low.
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(&z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    // A chunk's length counts only its data, while its CRC covers the four type letters and the
    // data.
    const auto chunk = [&png](const char* kind, const std::string& data) {
        Put32(&png, static_cast<std::uint32_t>(data.size()));
        const std::string body = std::string(kind) + data;
        png += body;
        Put32(&png, Crc(body));
    };
    std::string header;
    Put32(&header, static_cast<std::uint32_t>(width));
    Put32(&header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", "");
    // The result is true only when the file opened, every byte was written and the close
    // succeeded. The file is closed whenever it was opened, even after a short write.
    FILE* f = std::fopen(path, "wb");
    const bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return (f ? std::fclose(f) == 0 : false) && written;
}

struct Crop {
    int left = 0, top = 0, scale = 1, width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    // The centre of picture pixel p is mapped to the centre of its enlarged block. At scale 3, a
    // point 2 px right of left gives (2.5) * 3 - 0.5 = 7, the middle of columns 6 to 8. The square
    // of side 2 * radius + 1 is clipped to the crop.
    void Dot(road::Point p, std::uint32_t colour, int radius) {
        const int cx = static_cast<int>(std::lround((p.x - left + 0.5) * scale - 0.5));
        const int cy = static_cast<int>(std::lround((p.y - top + 0.5) * scale - 0.5));
        for (int y = cy - radius; y <= cy + radius; ++y) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                if (x >= 0 && y >= 0 && x < width && y < height)
                    rgb[y * width + x] = colour;
            }
        }
    }
    void Line(const std::vector<road::Point>& line, std::uint32_t colour) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const road::Point a = line[i], b = line[i + 1];
            // Two dots per enlarged pixel of segment length, and at least one step, so the drawn
            // line has no gaps at any scale.
            const int n =
                std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * scale * 2));
            for (int k = 0; k <= n; ++k) {
                Dot({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n}, colour, 0);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "road_trace_picture NAME ROAD SEED OUT.png [SCALE]\n");
        return 2;
    }
    const std::string name = argv[1];
    // The two drawn maps are read from the build-time pictures and every other name from the web
    // maps. Each is placed at the same screen point as in the refusal tests.
    const bool drawn = name == "wanderkarte" || name == "stadtplan";
    TestMap map;
    std::string error;
    if (!ReadTestMap(drawn ? KELVARO_ROAD_PICTURES : KELVARO_WEB_MAPS, name, -37, 52, &map,
                     &error)) {
        std::fprintf(stderr, "road_trace_picture: %s\n", error.c_str());
        return 1;
    }
    const auto road = map.roads.find(argv[2]);
    const int seed = std::atoi(argv[3]);
    // atoi gives 0 for text that is not a number, so such a SEED is refused here too.
    if (road == map.roads.end() || seed < 1) {
        std::fprintf(stderr, "road_trace_picture: no road %s or seed %s\n", argv[2], argv[3]);
        return 1;
    }
    const ScreenPicture& picture = map.picture;
    // The hand's seed is SEED times 7919, so SEED is the small number 1 to 6, not the hand's own
    // seed.
    const HandTrace hand = SloppyHand(road->second.points, seed * 7919u, picture);
    const RoadResult result = FollowRoad(picture, hand.samples);
    const double truth = TrueLengthBetweenClicks(road->second.points, hand);
    std::printf("%s, %.1f px, true %.1f px", kVerdictNames[result.verdict], result.length, truth);
    if (result.verdict == kRoadFollowed)
        std::printf(", %+.2f %%", 100.0 * (result.length / truth - 1.0));
    std::printf("\n");
    // The samples as the driver takes them: in picture pixels, repeats dropped.
    std::vector<road::Pixel> samples;
    double length = 0.0;
    // Consecutive samples that fall on the same picture pixel are dropped. The hand's own length
    // is summed over the steps between those that remain, and it is passed to FollowOneColour
    // below.
    for (const TracePoint& t : hand.samples) {
        const road::Pixel p{t.x - picture.left, t.y - picture.top};
        if (!samples.empty() && p.x == samples.back().x && p.y == samples.back().y)
            continue;
        if (!samples.empty())
            length += std::hypot(p.x - samples.back().x, p.y - samples.back().y);
        samples.push_back(p);
    }
    const road::Point start{double(samples.front().x), double(samples.front().y)};
    const road::Point end{double(samples.back().x), double(samples.back().y)};
    std::vector<road::Point> truthLine, trace, chainLine, centre;
    for (const RoadPoint& p : road->second.points) truthLine.push_back({p.x, p.y});
    for (const road::Pixel& p : samples) trace.push_back({double(p.x), double(p.y)});
    // Each reach is tried on its own and reported even after an earlier one succeeded, so the
    // printout compares them all. This differs from the verdict that FollowRoad printed above.
    for (const std::int32_t reach : kReaches) {
        road::RoadColour colour;
        road::RoadField field;
        std::uint64_t bytes = 0;
        // The field is built from the colour chosen at this reach, so the two calls must run in
        // this order.
        if (!road::ChooseRoadColour(picture, samples, reach, &colour) ||
            !road::BuildRoadField(picture, samples, colour, &field)) {
            std::printf("  reach %2d: no colour\n", reach);
            continue;
        }
        const std::vector<road::Pixel> chain =
            road::LeastCostPath(field, samples.front(), samples.back(), &bytes);
        // A way of fewer than two pixels joins nothing, so this reach has no line to refine or
        // judge.
        if (chain.size() < 2) {
            std::printf("  reach %2d: %06x, no way\n", reach, colour.rgb);
            continue;
        }
        const road::RefinedLine line = road::RefineCentreLine(field, chain);
        const road::OffRoad off = road::MeasureOffRoad(field, chain);
        RoadResult one;
        road::TrustFigures figures;
        const RoadVerdict verdict =
            road::FollowOneColour(picture, samples, length, colour, &one, &figures);
        std::printf(
            "  reach %2d: %06x spread %.1f click width %.1f | road width %.2f found %.2f | "
            "off road %.1f px, %.0f %% | clicks %.1f and %.1f px from the line | line %.2f px "
            "from the truth | %s\n",
            reach, colour.rgb, colour.spread, colour.clickWidth, line.roadWidth, line.foundShare,
            off.longest, 100.0 * off.share, DistanceToLine(line.points, start),
            DistanceToLine(line.points, end), MedianApart(line.points, truthLine),
            kVerdictNames[verdict]);
        // Only the first reach in kReaches order that found a way is drawn, both its least-cost
        // way and its refined centre line.
        if (centre.empty()) {
            centre = line.points;
            for (const road::Pixel& p : chain) chainLine.push_back({double(p.x), double(p.y)});
        }
    }
    Crop crop;
    crop.scale = argc > 5 ? std::clamp(std::atoi(argv[5]), 1, 8) : 3;
    int right = 0, bottom = 0;
    // The crop starts at the picture's far corner and zero, so the min and max below shrink and
    // grow it to the samples' bounding box. That box is widened by kMargin, clipped to the
    // picture, and its right and bottom ends are exclusive.
    crop.left = picture.width;
    crop.top = picture.height;
    for (const road::Pixel& p : samples) {
        crop.left = std::min(crop.left, std::max(0, p.x - kMargin));
        crop.top = std::min(crop.top, std::max(0, p.y - kMargin));
        right = std::max(right, std::min(picture.width, p.x + kMargin + 1));
        bottom = std::max(bottom, std::min(picture.height, p.y + kMargin + 1));
    }
    crop.width = (right - crop.left) * crop.scale;
    crop.height = (bottom - crop.top) * crop.scale;
    crop.rgb.resize(static_cast<std::size_t>(crop.width) * crop.height);
    // Nearest-neighbour enlargement: each picture pixel becomes a scale-by-scale block.
    for (int y = 0; y < crop.height; ++y) {
        for (int x = 0; x < crop.width; ++x) {
            crop.rgb[y * crop.width + x] = picture.pixels[static_cast<std::size_t>(
                (crop.top + y / crop.scale) * picture.width + crop.left + x / crop.scale)];
        }
    }
    // Later drawings cover earlier ones, so the centre line lies over the way, the trace and the
    // truth, and the two clicks are drawn last on top of all.
    crop.Line(truthLine, 0x00C000);
    crop.Line(trace, 0xFF0000);
    crop.Line(chainLine, 0xFFC000);
    crop.Line(centre, 0x0000FF);
    crop.Dot(start, 0xFF00FF, 3);
    crop.Dot(end, 0x00FFFF, 3);
    if (!WritePng(argv[4], crop.width, crop.height, crop.rgb)) {
        std::fprintf(stderr, "road_trace_picture: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
