"""Reads the PNG pictures the browser wrote, for the records' colours and the overlays.

read_png(path) -> (width, height, rows), rows a list of bytes objects of 3 * width RGB values.
Reads 8-bit greyscale, RGB, palette and RGBA pictures without interlacing; an alpha channel is
dropped, the pictures being opaque. Anything else is an error (ValueError) with the reason,
never a wrong picture. Standard library only.
"""
import struct
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 6: 4}  # colour type -> samples a pixel


def _chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            raise ValueError("PNG chunk %r cut short" % kind)
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return
    raise ValueError("PNG without IEND")


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    at = 0
    for _ in range(height):
        if at + 1 + stride > len(raw):
            raise ValueError("PNG image data cut short")
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
        elif kind != 0:
            raise ValueError("unknown PNG filter %d" % kind)
        rows.append(line)
        prev = line
    return rows


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    header, palette, idat = None, None, []
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
    if header is None:
        raise ValueError("PNG without IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0 or width == 0 or height == 0:
        raise ValueError("PNG form not read here (depth %d, colour type %d, interlace %d)"
                         % (depth, colour, interlace))
    if colour == 3 and palette is None:
        raise ValueError("palette PNG without PLTE")
    bpp = CHANNELS[colour]
    rows = _unfilter(zlib.decompress(b"".join(idat)), width, height, bpp)
    out = []
    for line in rows:
        if colour == 2:
            out.append(bytes(line))
        elif colour == 6:
            rgb = bytearray(3 * width)
            for c in range(3):
                rgb[c::3] = line[c::4]
            out.append(bytes(rgb))
        elif colour == 0:
            out.append(bytes(v for g in line for v in (g, g, g)))
        else:
            if max(line) * 3 + 3 > len(palette):
                raise ValueError("PNG palette index out of range")
            out.append(b"".join(palette[3 * i:3 * i + 3] for i in line))
    return width, height, out
