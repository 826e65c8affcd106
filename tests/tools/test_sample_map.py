"""The sample map scripts (tools/sample_map/make_map.py, and make_long_map.py for the second map,
larger than a screen): the same bytes on every run and in the build, a PNG that decodes, and a
record of the roads that agrees with itself and with the picture: lengths re-measured from the
listed centre lines, centre lines that run over the drawn roads, a scale bar whose end ticks are
where the record says. The second map's round walk is one closed line of solid ink."""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(_ROOT, "tools", "sample_map", "make_map.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
from map_record import read_record  # noqa: E402  (the record's reader, beside its writer)
from raster import distance_to_polyline  # noqa: E402
NAMES = ("wanderkarte.png", "wanderkarte.txt")
LONG_SCRIPT = os.path.join(_ROOT, "tools", "sample_map", "make_long_map.py")
LONG_NAMES = ("rundweg.png", "rundweg.txt")


def make_map(folder, script=SCRIPT):
    subprocess.run([sys.executable, script, folder], check=True)


def _unfilter(kind, line, previous, bpp):
    out = bytearray(line)
    for i in range(len(out)):
        a = out[i - bpp] if i >= bpp else 0
        b = previous[i]
        c = previous[i - bpp] if i >= bpp else 0
        if kind == 1:
            out[i] = (out[i] + a) & 255
        elif kind == 2:
            out[i] = (out[i] + b) & 255
        elif kind == 3:
            out[i] = (out[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            out[i] = (out[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            raise ValueError("unknown filter type %d" % kind)
    return bytes(out)


def read_png(path):
    """Decodes an 8-bit RGB PNG without interlacing, checking its signature, every chunk's CRC
    and the chunk order; returns (width, height, rows of RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in %r" % kind)
        chunks.append((kind, body))
        pos += 12 + length
    if chunks[0][0] != b"IHDR" or chunks[-1] != (b"IEND", b""):
        raise ValueError("IHDR must come first and IEND last")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour, interlace) != (8, 2, 0):
        raise ValueError("expected 8-bit RGB without interlacing")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * 3
    if len(raw) != height * (stride + 1):
        raise ValueError("image data of %d bytes for %d x %d" % (len(raw), width, height))
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        previous = _unfilter(raw[start], raw[start + 1:start + 1 + stride], previous, 3)
        rows.append(previous)
    return width, height, rows


def pixel(rows, x, y):
    row = rows[y]
    return tuple(row[3 * x:3 * x + 3])


class SampleMap(unittest.TestCase):
    script, names = SCRIPT, NAMES

    @classmethod
    def setUpClass(cls):
        cls.runs = [tempfile.mkdtemp(prefix="kelvaro-map-") for _ in range(2)]
        for folder in cls.runs:
            make_map(folder, cls.script)
        cls.record = read_record(os.path.join(cls.runs[0], cls.names[1]))
        cls.width, cls.height, cls.rows = read_png(os.path.join(cls.runs[0], cls.names[0]))

    @classmethod
    def tearDownClass(cls):
        for folder in cls.runs:
            shutil.rmtree(folder, ignore_errors=True)

    def test_every_run_and_the_build_write_the_same_bytes(self):
        build = os.environ.get("KELVARO_BUILD_DIR")
        places = self.runs[1:] + ([os.path.join(build, "tools")] if build else [])
        for name in self.names:
            with open(os.path.join(self.runs[0], name), "rb") as f:
                first = f.read()
            for place in places:
                with self.subTest(name=name, place=place), \
                        open(os.path.join(place, name), "rb") as f:
                    self.assertTrue(f.read() == first, "%s differs in %s" % (name, place))

    def test_the_picture_decodes_to_the_recorded_size(self):
        self.assertEqual((self.width, self.height), self.record["image"])
        self.assertEqual(len(self.rows), self.height)

    def test_scale_bar_and_metres_per_pixel_agree(self):
        x0, y0, x1, y1, metres = self.record["scale_bar"]
        self.assertAlmostEqual(metres / math.hypot(x1 - x0, y1 - y0),
                               self.record["metres_per_pixel"])
        # Each end tick is one dark column rising above the bar, with paper left and right.
        for x in (x0, x1):
            with self.subTest(tick=x):
                above = y0 - 6
                self.assertLess(max(pixel(self.rows, x, above)), 80)
                self.assertGreater(min(pixel(self.rows, x - 1, above)), 200)
                self.assertGreater(min(pixel(self.rows, x + 1, above)), 200)

    def test_lengths_are_those_of_the_listed_centre_lines(self):
        mpp = self.record["metres_per_pixel"]
        self.assertEqual({r["kind"] for r in self.record["roads"].values()}, {"road", "path"})
        for rid, road in self.record["roads"].items():
            with self.subTest(road=rid):
                points = road["points"]
                measured = sum(math.hypot(bx - ax, by - ay)
                               for (ax, ay), (bx, by) in zip(points, points[1:]))
                self.assertAlmostEqual(road["length_px"], measured, delta=0.006)
                self.assertAlmostEqual(road["length_m"], measured * mpp, delta=0.06)
                # Sampled finely enough to trace: no piece longer than 2 pixels.
                self.assertLessEqual(max(math.hypot(bx - ax, by - ay) for (ax, ay), (bx, by)
                                         in zip(points, points[1:])), 2.0 + 1e-6)
                # The curve runs through its waypoints, from the first to the last.
                self.assertEqual(road["waypoints"][0], points[0])
                self.assertEqual(road["waypoints"][-1], points[-1])
                for x, y in road["waypoints"]:
                    self.assertLess(distance_to_polyline(points, x, y), 0.05)
                # Inside the picture.
                self.assertTrue(all(0 <= x <= self.width - 1 and 0 <= y <= self.height - 1
                                    for x, y in points))

    def test_centre_lines_run_over_the_drawn_roads(self):
        # Crossings, junctions and bridges hide a little of a road; dashes leave gaps in paths.
        least = {"road": 0.9, "path": 0.5}
        for rid, road in self.record["roads"].items():
            with self.subTest(road=rid):
                seen = [pixel(self.rows, int(round(x)), int(round(y))) for x, y in road["points"]]
                inked = sum(1 for c in seen if all(abs(a - b) <= 40
                                                   for a, b in zip(c, road["colour"])))
                self.assertGreaterEqual(inked / len(seen), least[road["kind"]],
                                        "%s: %d of %d centre-line pixels in its colour"
                                        % (rid, inked, len(seen)))


class LongSampleMap(SampleMap):
    """The second map: every check of the first, and its round walk."""
    script, names = LONG_SCRIPT, LONG_NAMES

    def test_the_walk_is_a_closed_round_of_ten_to_fifteen_km_larger_than_a_screen(self):
        walk = self.record["roads"]["RW"]
        self.assertEqual(walk["points"][0], walk["points"][-1])
        self.assertTrue(10000 <= walk["length_m"] <= 15000, walk["length_m"])
        xs = [x for x, _ in walk["points"]]
        self.assertGreater(max(xs) - min(xs), 800, "wider than a map viewer on a small screen")

    def test_the_walk_is_inked_in_its_one_colour_all_along(self):
        # Drawn last, solid, over every road it crosses: a road follower sees one line.
        walk = self.record["roads"]["RW"]
        seen = [pixel(self.rows, int(round(x)), int(round(y))) for x, y in walk["points"]]
        off = [(p, c) for p, c in zip(walk["points"], seen) if c != walk["colour"]]
        self.assertEqual(off, [], "centre-line pixels of the walk not in its colour")


if __name__ == "__main__":
    unittest.main()
