#!/usr/bin/python3
"""Renders one area of OpenStreetMap data, already imported into PostGIS, in the standard
OpenStreetMap style with Mapnik, as a browser shows it at zooms 16, 17 and 18, makes the
copies of the zoom-17 picture (scaled by 1.25 and 1.5 with bilinear filtering, and JPEG at
quality 60 decoded again), and writes each picture's record of true centre lines.

    render_pictures.py STYLE_XML OSM_FILE AREA OUTDIR [OVERLAYDIR]

STYLE_XML: the style as Mapnik XML, its symbols beside it, reading the imported database.
AREA names the pictures: AREA_z16, AREA_z17, AREA_z18, AREA_z17_s125, AREA_z17_s150,
AREA_z17_q60, AREA_z17_s125_q60 (.png and .txt). OVERLAYDIR, when given, gets each picture
with its true centre lines drawn over it, to look at. A picture without any road long enough
is not written. Needs python3-mapnik and python3-pil (Debian's /usr/bin/python3).
"""
import io
import os
import sys

import mapnik
from PIL import Image, ImageDraw

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import osm_roads  # noqa: E402
import truth  # noqa: E402
from png_io import write_png  # noqa: E402
from web_mercator import grid_around  # noqa: E402

MARGIN_PX = 48  # picture around the extract's bounds, at every zoom
TITLES = {"oakland": "West Oakland, California", "dorf": "a village in Bavaria",
          "erlangen": "Erlangen at Rathsberg, Bavaria",
          "bradford": "Bradford County, Florida",
          "karlsruhe": "Karlsruhe-Suedstadt, Baden-Wuerttemberg",
          "cucuta": "Centre of Cucuta, Colombia",
          "fengxian": "A university campus in Fengxian, Shanghai"}
# Areas whose extract names none of its streets: there the unnamed residential and living
# streets are roads of the record too, so that white streets are traced as well as paths.
UNNAMED_STREETS = ("fengxian",)


def render(style_xml, grid):
    m = mapnik.Map(grid.width, grid.height, "+init=epsg:3857")
    mapnik.load_map(m, style_xml)
    m.buffer_size = 128
    m.zoom_to_box(mapnik.Box2d(*grid.box()))
    if abs(m.scale() - grid.res) > 1e-9 * grid.res:
        raise SystemExit("Mapnik changed the resolution: %r, not %r" % (m.scale(), grid.res))
    picture = mapnik.Image(grid.width, grid.height)
    mapnik.render(m, picture)
    return Image.open(io.BytesIO(picture.tostring("png32"))).convert("RGB")


def jpeg_again(picture, quality=60):
    """The picture saved as JPEG and decoded again."""
    buffer = io.BytesIO()
    picture.save(buffer, "JPEG", quality=quality)
    buffer.seek(0)
    return Image.open(buffer).convert("RGB")


def overlay(picture, roads, path):
    """The picture with each true centre line drawn over it in a thin cyan line."""
    shown = picture.copy()
    draw = ImageDraw.Draw(shown)
    for road in roads:
        draw.line(road["points"], fill=(0, 200, 255), width=1)
        draw.text((road["points"][0][0] + 3, road["points"][0][1] + 3), road["id"],
                  fill=(200, 0, 200))
    shown.save(path)


def main(argv):
    if len(argv) not in (5, 6):
        sys.stderr.write(__doc__)
        return 2
    style_xml, osm_file, area, outdir = argv[1:5]
    overlays = argv[5] if len(argv) == 6 else None
    extract = osm_roads.read_osm(osm_file)
    chains = osm_roads.road_chains(extract, unnamed_streets=area in UNNAMED_STREETS)
    os.makedirs(outdir, exist_ok=True)
    pictures = []
    for zoom in (16, 17, 18):
        grid = grid_around(extract["bounds"], zoom, MARGIN_PX)
        picture = render(style_xml, grid)
        roads = truth.roads_in(chains, grid)
        pictures.append(("%s_z%d" % (area, zoom), grid, picture, roads))
        if zoom != 17:
            continue
        for scale, tag in ((1.25, "s125"), (1.5, "s150")):
            big = grid.scaled(scale)
            copy = picture.resize((big.width, big.height), Image.BILINEAR)
            pictures.append(("%s_z17_%s" % (area, tag), big, copy,
                             truth.rescaled(roads, scale)))
        pictures.append(("%s_z17_q60" % area, grid, jpeg_again(picture), roads))
        big = grid.scaled(1.25)
        pictures.append(("%s_z17_s125_q60" % area, big,
                         jpeg_again(picture.resize((big.width, big.height), Image.BILINEAR)),
                         truth.rescaled(roads, 1.25)))
    for name, grid, picture, roads in pictures:
        if not roads:
            print("%s: no road long enough, not written" % name)
            continue
        write_png(os.path.join(outdir, name + ".png"), grid.width, grid.height,
                  picture.tobytes())
        title = "%s, zoom %d%s" % (TITLES.get(area, area), grid.zoom,
                                   "" if grid.scale == 1 else ", scaled by %g" % grid.scale)
        if name.endswith("_q60"):
            title += ", JPEG quality 60"
        with open(os.path.join(outdir, name + ".txt"), "w", encoding="utf-8") as f:
            f.write(truth.record_text(title, grid, roads))
        if overlays:
            os.makedirs(overlays, exist_ok=True)
            overlay(picture, roads, os.path.join(overlays, name + ".png"))
        print("%s: %d x %d px, %d roads" % (name, grid.width, grid.height, len(roads)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
