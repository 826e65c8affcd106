"""Web Mercator as the web maps use it (EPSG:3857 on a sphere of 6378137 m), and the pixel
grid of a browser's map at a zoom level: 256-pixel tiles, so 156543.03392804097 / 2^zoom
projected metres per pixel, pixel columns counted from the map's west edge at -180 degrees
and rows from its north edge.

Picture coordinates follow the road records: a whole number is the middle of a pixel, so the
projected point X lies at column (X - west) / resolution - 0.5 of a picture whose west edge
is at X = west. A picture scaled by s with bilinear filtering puts that point at
(x + 0.5) * s - 0.5.
"""
import math

RADIUS = 6378137.0
HALF_WORLD = math.pi * RADIUS  # 20037508.342789244 m


def resolution(zoom):
    """Projected metres per pixel at a zoom level."""
    return 2 * HALF_WORLD / 256 / 2 ** zoom


def project(lon, lat):
    """Longitude and latitude in degrees to projected metres (x east, y north)."""
    return (math.radians(lon) * RADIUS,
            math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) * RADIUS)


def latitude(y):
    """The latitude in degrees of a projected y."""
    return math.degrees(2 * math.atan(math.exp(y / RADIUS)) - math.pi / 2)


class PictureGrid:
    """A picture of the map at a zoom: its west and north edge in whole pixels of the world
    map, its size, and the scale of a bilinear copy (1 for the picture as rendered)."""

    def __init__(self, zoom, left, top, width, height, scale=1.0):
        self.zoom, self.left, self.top = zoom, left, top
        self.width, self.height, self.scale = width, height, scale
        self.res = resolution(zoom)

    def box(self):
        """(west, south, east, north) in projected metres of the area shown (for the renderer)."""
        west = self.left * self.res - HALF_WORLD
        north = HALF_WORLD - self.top * self.res
        return (west, north - self.height / self.scale * self.res,
                west + self.width / self.scale * self.res, north)

    def scaled(self, scale):
        return PictureGrid(self.zoom, self.left, self.top, round(self.width * scale),
                           round(self.height * scale), scale)

    def pixel(self, lon, lat):
        """The point in picture coordinates (a whole number is a pixel's middle)."""
        x, y = project(lon, lat)
        west, _, _, north = self.box()
        px, py = (x - west) / self.res - 0.5, (north - y) / self.res - 0.5
        return ((px + 0.5) * self.scale - 0.5, (py + 0.5) * self.scale - 0.5)

    def metres_per_pixel(self):
        """Ground metres per pixel at the latitude of the picture's middle."""
        west, south, east, north = self.box()
        return self.res * math.cos(math.radians(latitude((south + north) / 2))) / self.scale


def grid_around(bounds, zoom, margin, multiple=4):
    """The picture at a zoom that holds the (min_lon, min_lat, max_lon, max_lat) bounds with
    margin pixels around them, its size a multiple of `multiple` (so copies scaled by 1.25 and
    1.5 have whole sizes and the same pixel grid)."""
    res = resolution(zoom)
    x0, y0 = project(bounds[0], bounds[1])
    x1, y1 = project(bounds[2], bounds[3])
    left = math.floor((x0 + HALF_WORLD) / res - margin)
    right = math.ceil((x1 + HALF_WORLD) / res + margin)
    top = math.floor((HALF_WORLD - y1) / res - margin)
    bottom = math.ceil((HALF_WORLD - y0) / res + margin)
    width = -(-(right - left) // multiple) * multiple
    height = -(-(bottom - top) // multiple) * multiple
    return PictureGrid(zoom, left, top, width, height)
