#!/usr/bin/env python3
"""Writes a Windows icon with one 32-bit image with alpha for each PNG given
(8-bit RGBA, not interlaced, square), pixel for pixel that PNG, in the order
given. Standard library only.

    png-to-ico.py OUTPUT.ico INPUT.png...

Images below 256 pixels are bottom-up BGRA bitmaps with their AND mask,
which every Windows reads; a 256 pixel image is the PNG file itself, the
form Windows has read since Vista (as a bitmap it would take 256 KiB).
"""
import struct
import sys
import zlib


def read_rgba(path):
    """The PNG's bytes, its size and its rows of RGBA pixels, top row first."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise SystemExit(f"{path}: wanted 8-bit RGBA, not interlaced")
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
            elif kind != 0:
                raise SystemExit(f"{path}: unknown filter type {kind}")
        rows.append(bytes(line))
        prev = line
    return data, width, height, rows


def bitmap(width, height, rows):
    """The image as an icon bitmap: header, BGRA pixels, AND mask."""
    pixels = bytearray()
    for line in reversed(rows):  # bottom-up, BGRA
        for x in range(0, len(line), 4):
            r, g, b, a = line[x:x + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for line in reversed(rows):  # AND mask: 1 where fully transparent
        bits = bytearray(mask_stride)
        for x in range(width):
            if line[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    # The height counts the pixels and the mask, one above the other.
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                       len(pixels) + len(mask), 0, 0, 0, 0)
    return info + bytes(pixels) + bytes(mask)


def main(arguments):
    if len(arguments) < 2 or arguments[0] in ("-h", "--help"):
        print("usage: png-to-ico.py OUTPUT.ico INPUT.png...", file=sys.stderr)
        print(__doc__, file=sys.stderr)
        return 0 if arguments[:1] in (["-h"], ["--help"]) else 2
    output, inputs = arguments[0], arguments[1:]
    images, sizes = [], set()
    for path in inputs:
        data, width, height, rows = read_rgba(path)
        if width != height or not 1 <= width <= 256:
            raise SystemExit(f"{path}: {width}x{height}, not a square of 1 to 256 pixels")
        if width in sizes:
            raise SystemExit(f"{path}: a second {width} pixel image")
        sizes.add(width)
        images.append((width, data if width == 256 else bitmap(width, height, rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in images:
        # 256 is written as 0 in the entry's byte.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(output, "wb") as out:
        out.write(directory + entries + b"".join(image for _, image in images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
