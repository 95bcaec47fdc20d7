#!/usr/bin/env python3
"""Rewrites an 8-bit RGBA, non-interlaced PNG with filter type None on every
row, the same pixels and no other chunks. Unfiltered rows decode faster than
adaptively filtered ones, for about the same file size."""
import argparse
import struct
import sys
import zlib

from png_rgba import SIGNATURE, read_rgba


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main():
    parser = argparse.ArgumentParser(prog="scripts/png-filter-none.py", description=__doc__)
    parser.add_argument("source", metavar="IN.png")
    parser.add_argument("target", metavar="OUT.png")
    arguments = parser.parse_args()
    png = read_rgba(arguments.source)
    raw = b"".join(b"\x00" + row for row in png.rows)
    with open(arguments.target, "wb") as file:
        file.write(SIGNATURE + chunk(b"IHDR", png.header) + chunk(b"IDAT", zlib.compress(raw, 9))
                   + chunk(b"IEND", b""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
