#!/usr/bin/env python3
"""Checks the pictures' scripts against pixels known beforehand: PNG files
written here with every row filter type (None, Sub, Up, Average, Paeth)
read back as those pixels by scripts/png_rgba.py, rewritten unfiltered by
scripts/png-filter-none.py and turned into an icon by scripts/png-to-ico.py,
each with the same pixels.

    png_reader.py --source SOURCE_DIR
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

failures = []


def expect(what, condition):
    if not condition:
        failures.append(what)


def pixels(width, height, seed):
    """Rows of RGBA pixels with smooth runs, edges and transparent spots,
    so that each filter has differences of every sign to undo."""
    rows, state = [], seed
    for y in range(height):
        row = bytearray()
        for x in range(width):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            row += bytes(((x * 37 + y * 11) & 0xFF, (state >> 8) & 0xFF, (255 - x * 5) & 0xFF,
                          0 if (x + y) % 7 == 0 else (state >> 16) & 0xFF))
        rows.append(bytes(row))
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filtered(row, previous, kind):
    """The row as a PNG writer stores it with filter type kind."""
    out = bytearray([kind])
    for i, value in enumerate(row):
        left = row[i - 4] if i >= 4 else 0
        up = previous[i]
        upper_left = previous[i - 4] if i >= 4 else 0
        predictor = (0, left, up, (left + up) >> 1, paeth(left, up, upper_left))[kind]
        out.append((value - predictor) & 0xFF)
    return bytes(out)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(path, rows, width):
    previous, raw = bytes(width * 4), b""
    for y, row in enumerate(rows):
        raw += filtered(row, previous, y % 5)
        previous = row
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0)
    # The image data in two chunks, as encoders may split it.
    data = zlib.compress(raw)
    half = len(data) // 2
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data[:half])
                   + chunk(b"IDAT", data[half:]) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(prog="tests/png_reader.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    arguments = parser.parse_args()
    scripts = os.path.join(arguments.source, "scripts")
    sys.path.insert(0, scripts)
    from png_rgba import read_rgba, unfilter

    with tempfile.TemporaryDirectory(prefix="norvale-png-") as work:
        images = {}
        for size in (16, 24, 256):
            images[size] = pixels(size, size, seed=size)
            write_png(os.path.join(work, f"in-{size}.png"), images[size], size)

        # The reader undoes every filter type.
        for size, rows in images.items():
            png = read_rgba(os.path.join(work, f"in-{size}.png"))
            expect(f"{size} px: read as {png.width}x{png.height}", (png.width, png.height) == (size, size))
            for y, (got, wanted) in enumerate(zip(png.rows, rows)):
                expect(f"{size} px, row {y} (filter type {y % 5}): other pixels", got == wanted)

        # Unfiltered: the same pixels, filter type None on every row.
        for size, rows in images.items():
            source, target = os.path.join(work, f"in-{size}.png"), os.path.join(work, f"none-{size}.png")
            subprocess.run([sys.executable, os.path.join(scripts, "png-filter-none.py"), source, target], check=True)
            png = read_rgba(target)
            expect(f"{size} px unfiltered: other pixels", png.rows == rows)
            raw = b"".join(body for kind, body in _chunks(png.data) if kind == b"IDAT")
            raw = zlib.decompress(raw)
            kinds = {raw[y * (size * 4 + 1)] for y in range(size)}
            expect(f"{size} px unfiltered: filter types {sorted(kinds)}", kinds == {0})
            expect(f"{size} px unfiltered: rows decode alike", unfilter(raw, size, size) == rows)

        # The icon: bottom-up BGRA bitmaps below 256 pixels, the file itself at 256.
        icon = os.path.join(work, "icon.ico")
        inputs = [os.path.join(work, f"in-{size}.png") for size in images]
        subprocess.run([sys.executable, os.path.join(scripts, "png-to-ico.py"), icon] + inputs, check=True)
        with open(icon, "rb") as file:
            data = file.read()
        _, kind, count = struct.unpack("<HHH", data[:6])
        expect(f"icon: type {kind}, {count} images", (kind, count) == (1, len(images)))
        for index, size in enumerate(images):
            width, height, _, _, _, bits, length, offset = struct.unpack(
                "<BBBBHHII", data[6 + 16 * index:22 + 16 * index])
            expect(f"icon image {index}: {width}x{height}, {bits} bits",
                   (width, height, bits) == (size % 256, size % 256, 32))
            image = data[offset:offset + length]
            if size == 256:
                with open(inputs[index], "rb") as file:
                    expect("icon at 256 px: not the PNG file itself", image == file.read())
                continue
            stride = size * 4
            bgra = image[40:40 + stride * size]
            for y, row in enumerate(images[size]):
                line = bgra[(size - 1 - y) * stride:(size - y) * stride]
                rgba = b"".join(bytes((line[x + 2], line[x + 1], line[x], line[x + 3]))
                                for x in range(0, stride, 4))
                expect(f"icon at {size} px, row {y}: other pixels", rgba == row)

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


def _chunks(data):
    offset = 8
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        yield kind, data[offset + 8:offset + 8 + length]
        offset += 12 + length


if __name__ == "__main__":
    sys.exit(main())
