#!/usr/bin/env python3
"""Turns the checked-in web-map pictures into the raw PPM pictures the road tests read, and
copies their records beside them.

    png_to_ppm.py INDIR OUTDIR     every INDIR/<name>.png -> OUTDIR/<name>.ppm, <name>.txt copied

Standard library only (the build runs it). A picture that cannot be read ends the run with
its reason and exit code 1.
"""
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source folder when the build runs it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_io import PngError, read_png  # noqa: E402


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: %s INDIR OUTDIR\n" % os.path.basename(argv[0]))
        return 2
    indir, outdir = argv[1], argv[2]
    os.makedirs(outdir, exist_ok=True)
    for name in sorted(os.listdir(indir)):
        stem, ext = os.path.splitext(name)
        if ext != ".png":
            continue
        try:
            width, height, rgb = read_png(os.path.join(indir, name))
        except (OSError, PngError) as e:
            sys.stderr.write("png_to_ppm: %s\n" % e)
            return 1
        with open(os.path.join(outdir, stem + ".ppm"), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height))
            f.write(rgb)
        shutil.copyfile(os.path.join(indir, stem + ".txt"), os.path.join(outdir, stem + ".txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
