"""Reading and writing 8-bit RGB PNG pictures with the standard library only.

The web-map pictures are written with the "Up" filter on every row: it compresses map
pictures well and reads back fast in pure Python (a row is the byte-wise sum of the row above
and the stored bytes, done for the whole row at once on big integers). The reader takes any
non-interlaced 8-bit RGB or RGBA PNG (alpha dropped); other filters read back byte by byte.

    width, height, rgb = read_png(path)          rgb: bytes, 3 per pixel, rows from the top
    write_png(path, width, height, rgb)
"""
import struct
import zlib


class PngError(ValueError):
    pass


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def _add_bytes(a, b, low7, high1):
    """The byte-wise sum modulo 256 of two rows held as integers."""
    return ((a & low7) + (b & low7)) ^ ((a ^ b) & high1)


def write_png(path, width, height, rgb):
    stride = width * 3
    if len(rgb) != stride * height:
        raise PngError("%d bytes for a %d x %d picture" % (len(rgb), width, height))
    rows = bytearray()
    previous = bytes(stride)
    for y in range(height):
        row = rgb[y * stride:(y + 1) * stride]
        rows.append(2)  # Up
        rows += bytes((c - p) & 0xFF for c, p in zip(row, previous))
        previous = row
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(_chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(_chunk(b"IEND", b""))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PngError("%s is no PNG file" % path)
    pos, header, idat = 8, None, bytearray()
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PngError("%s is cut short" % path)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise PngError("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0 or width == 0 or height == 0:
        raise PngError("%s: only 8-bit RGB or RGBA without interlacing is read" % path)
    channels = 3 if colour == 2 else 4
    stride = width * channels
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as e:
        raise PngError("%s: %s" % (path, e))
    if len(raw) != (stride + 1) * height:
        raise PngError("%s: %d bytes of pixels, %d expected" % (path, len(raw),
                                                                 (stride + 1) * height))
    low7 = int.from_bytes(b"\x7f" * stride, "big")
    high1 = int.from_bytes(b"\x80" * stride, "big")
    out = bytearray()
    previous = bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 0:
            pass
        elif kind == 2:
            row = _add_bytes(int.from_bytes(row, "big"), int.from_bytes(previous, "big"),
                             low7, high1).to_bytes(stride, "big")
        elif kind in (1, 3, 4):
            row = bytearray(row)
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                pred = a if kind == 1 else (a + b) // 2 if kind == 3 else _paeth(a, b, c)
                row[i] = (row[i] + pred) & 0xFF
            row = bytes(row)
        else:
            raise PngError("%s: unknown row filter %d" % (path, kind))
        out += row
        previous = row
    if channels == 4:
        rgba = bytes(out)
        out = bytearray(width * height * 3)
        for k in range(3):
            out[k::3] = rgba[k::4]
    return width, height, bytes(out)
