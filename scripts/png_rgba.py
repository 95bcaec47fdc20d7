"""The one PNG reader of the pictures' scripts (png-filter-none.py,
png-to-ico.py): 8-bit RGBA, not interlaced, the only form the pictures
are drawn in. Standard library only."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
BYTES_PER_PIXEL = 4


def chunks(data):
    """Each chunk's type and body, in the file's order."""
    offset = len(SIGNATURE)
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        yield kind, data[offset + 8:offset + 8 + length]
        offset += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height):
    """The rows of pixels, top row first, from the decompressed image data,
    each row undone from its filter type (None, Sub, Up, Average, Paeth)."""
    bpp = BYTES_PER_PIXEL
    stride = width * bpp
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            upper_left = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, upper_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown filter type {kind}")
        rows.append(bytes(line))
        previous = line
    return rows


class Rgba_Png:
    """A PNG file read whole: its bytes, its IHDR body, its size and its
    rows of RGBA pixels, top row first."""

    def __init__(self, data, header, width, height, rows):
        self.data, self.header, self.width, self.height, self.rows = data, header, width, height, rows


def read_rgba(path):
    """Reads path; a file of another form ends the program with a message
    naming it."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(SIGNATURE):
        raise SystemExit(f"{path}: not a PNG file")
    header, compressed = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            compressed += body
    if header is None or len(header) != 13:
        raise SystemExit(f"{path}: no image header")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, 6, 0):
        raise SystemExit(f"{path}: not 8-bit RGBA without interlacing")
    try:
        rows = unfilter(zlib.decompress(compressed), width, height)
    except (ValueError, zlib.error) as error:
        raise SystemExit(f"{path}: {error}")
    return Rgba_Png(data, header, width, height, rows)
