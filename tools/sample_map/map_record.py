"""Reads back the record that make_map.py writes beside the sample map (wanderkarte.txt): the
picture's size, the scale bar's end ticks and metres, the metres per pixel, and each road's
kind, ink, true length, waypoints and centre line. The format is described in make_map.py.

    record = read_record(path)
    record["image"]             (width, height)
    record["scale_bar"]         (x0, y0, x1, y1, metres)
    record["metres_per_pixel"]  metres
    record["roads"][id]         {"kind", "colour" (r, g, b), "length_px", "length_m", "name",
                                 "waypoints" [(x, y), ...], "points" [(x, y), ...]}

Standard library only. A line it does not know is an error (ValueError), not skipped.
"""


def read_record(path):
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    record = {"roads": {}}
    for line in lines:
        words = line.split(" ")
        key = words[0]
        if key == "image":
            record["image"] = (int(words[1]), int(words[2]))
        elif key == "scale_bar":
            record["scale_bar"] = tuple(int(w) for w in words[1:6])
        elif key == "metres_per_pixel":
            record["metres_per_pixel"] = float(words[1])
        elif key == "road":
            record["roads"][words[1]] = {
                "kind": words[2],
                "colour": tuple(int(words[3][i:i + 2], 16) for i in (1, 3, 5)),
                "length_px": float(words[4]), "length_m": float(words[5]),
                "name": " ".join(words[6:])}
        elif key in ("waypoints", "points"):
            record["roads"][words[1]][key] = [tuple(float(v) for v in p.split(","))
                                              for p in words[2:]]
        else:
            raise ValueError("unknown record line %r" % line)
    return record
