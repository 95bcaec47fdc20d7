#!/usr/bin/env python3
"""Writes a Windows icon with one 32-bit image with alpha for each PNG given
(8-bit RGBA, not interlaced, square), pixel for pixel that PNG, in the order
given. Standard library only.

Images below 256 pixels are bottom-up BGRA bitmaps with their AND mask,
which every Windows reads; a 256 pixel image is the PNG file itself, the
form Windows has read since Vista (as a bitmap it would take 256 KiB).
"""
import argparse
import struct
import sys

from png_rgba import read_rgba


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


def main():
    parser = argparse.ArgumentParser(prog="scripts/png-to-ico.py", description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("output", metavar="OUTPUT.ico")
    parser.add_argument("inputs", metavar="INPUT.png", nargs="+")
    arguments = parser.parse_args()
    output, inputs = arguments.output, arguments.inputs
    images, sizes = [], set()
    for path in inputs:
        png = read_rgba(path)
        data, width, height, rows = png.data, png.width, png.height, png.rows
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
    sys.exit(main())
