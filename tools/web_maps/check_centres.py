#!/usr/bin/python3
"""Checks that the true centre lines of a web-map picture lie in the middle of the drawn
streets: along every white street, every 4 px (away from its ends and junctions), the
whiteness across the street is weighed and its centre compared with the line. Prints, per
picture, the median and the spread of the offsets across the street in pixels.

    check_centres.py DIR NAME ...      reads DIR/NAME.png and DIR/NAME.txt (needs python3-pil)
"""
import math
import os
import statistics
import sys

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sample_map"))
from map_record import read_record  # noqa: E402


def whiteness(picture, x, y):
    """Bilinear sample of the darkest channel, 0 (land) .. 1 (white)."""
    w, h = picture.size
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    if x0 < 0 or y0 < 0 or x0 + 1 >= w or y0 + 1 >= h:
        return 0.0
    fx, fy = x - x0, y - y0
    total = 0.0
    for dx, dy, wt in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)),
                       (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
        total += wt * min(picture.getpixel((x0 + dx, y0 + dy)))
    return max(0.0, (total - 225.0) / 30.0)


def offsets(picture, points, reach):
    out = []
    for a, b in zip(points, points[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if seg < 1:
            continue
        tx, ty = (b[0] - a[0]) / seg, (b[1] - a[1]) / seg
        s = 2.0
        while s < seg - 2:
            cx, cy = a[0] + tx * s, a[1] + ty * s
            profile = [whiteness(picture, cx - ty * d / 4.0, cy + tx * d / 4.0)
                       for d in range(-4 * reach, 4 * reach + 1)]
            middle = 4 * reach
            left = right = middle
            while left > 0 and profile[left - 1] >= 0.5:
                left -= 1
            while right < len(profile) - 1 and profile[right + 1] >= 0.5:
                right += 1
            # where the street is white across its middle and ends inside the window: its
            # edges where the whiteness crosses one half, between samples
            if profile[middle] >= 0.5 and left > 0 and right < len(profile) - 1:
                lo = left - (profile[left] - 0.5) / (profile[left] - profile[left - 1])
                hi = right + (profile[right] - 0.5) / (profile[right] - profile[right + 1])
                if 3.0 <= (hi - lo) / 4.0:
                    out.append(((lo + hi) / 2 - middle) / 4.0)
            s += 4.0
    return out


def main(argv):
    folder = argv[1]
    for name in argv[2:]:
        picture = Image.open(os.path.join(folder, name + ".png")).convert("RGB")
        record = read_record(os.path.join(folder, name + ".txt"))
        scale = 1.0
        for tag, s in (("_s125", 1.25), ("_s150", 1.5)):
            if tag in name:
                scale = s
        zoom = int(name.split("_z")[1][:2])
        reach = int(math.ceil(16 * 2 ** (zoom - 17) * scale)) + 3
        found = []
        for rid, road in record["roads"].items():
            if road["colour"] == (255, 255, 255) and road["kind"] == "road":
                found += offsets(picture, road["points"], reach)
        if found:
            q = statistics.quantiles(found, n=10)
            print("%-22s %4d cross-sections, offset median %+.2f px, 10..90 %% %+.2f .. %+.2f"
                  % (name, len(found), statistics.median(found), q[0], q[-1]))
        else:
            print("%-22s no white cross-section" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
