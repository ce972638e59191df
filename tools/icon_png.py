#!/usr/bin/env python3
"""Writes the program's icon as a PNG for the desktop's icon theme.

    icon_png.py MainIcon.txt clock.png SIZE

SIZE is 32 or a whole multiple of it: every pixel of the art becomes a
square block, so the larger icons stay as crisp as the art. Transparent
pixels get alpha 0. The file holds no time stamp, so that a build makes
the same bytes every time.
"""

import struct
import sys
import zlib

from icon_art import SIZE, ArtError, read_art

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def scanlines(palette, rows, factor):
    """The image data before compression: filter type 0, then RGBA per pixel."""
    rgba = {c: b"\0\0\0\0" if v is None else v.to_bytes(3, "big") + b"\xff"
            for c, v in palette.items()}
    lines = []
    for row in rows:
        line = b"\0" + b"".join(rgba[c] * factor for c in row)
        lines.extend([line] * factor)
    return b"".join(lines)


def png_file(palette, rows, size):
    factor = size // SIZE
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(scanlines(palette, rows, factor), 9)
    return PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def parse_size(text):
    size = int(text) if text.isdigit() else 0
    if size < SIZE or size % SIZE:
        raise ArtError(f"size '{text}' is not a whole multiple of {SIZE}")
    return size


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: icon_png.py ART PNG SIZE\n")
        return 2
    try:
        size = parse_size(argv[3])
    except ArtError as error:
        sys.stderr.write(f"icon_png.py: {error}\n")
        return 2
    try:
        palette, rows = read_art(argv[1])
        data = png_file(palette, rows, size)
    except (OSError, UnicodeDecodeError, ArtError) as error:
        sys.stderr.write(f"icon_png.py: {argv[1]}: {error}\n")
        return 1
    with open(argv[2], "wb") as png:
        png.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
