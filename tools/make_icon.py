#!/usr/bin/env python3
"""Writes the Windows icon file of the program from its icon art.

    make_icon.py MainIcon.txt MainIcon.ico

The art is read by icon_art.py. The icon holds one 32 x 32 image with 16
colours and a transparency mask.

A script and not a CMake step, since CMake cannot write arbitrary bytes;
and not a C++ tool, which would make the program's cross build need a
native compiler as well.
"""

import struct
import sys

from icon_art import MAX_COLORS, SIZE, ArtError, read_art


def color_table(palette):
    """The 16 colours of the image and the index of each character.

    Transparent pixels must be black in the image, since the screen under a
    set mask bit is combined with the pixel's colour by exclusive or.
    """
    colors = []
    for color in palette.values():
        if color is not None and color not in colors:
            colors.append(color)
    if None in palette.values() and 0 not in colors:
        if len(colors) == MAX_COLORS:
            raise ArtError("transparency needs black among the colours, and all 16 are used")
        colors.append(0)
    index = {c: colors.index(0 if v is None else v) for c, v in palette.items()}
    return colors + [0] * (MAX_COLORS - len(colors)), index


def image_bytes(palette, rows):
    colors, index = color_table(palette)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         SIZE * SIZE // 2 + SIZE * 4, 0, 0, MAX_COLORS, 0)
    table = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in colors)
    pixels, mask = b"", b""
    for row in reversed(rows):  # a DIB's rows go from the bottom up
        nibbles = [index[c] for c in row]
        pixels += bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, SIZE, 2))
        bits = "".join("1" if palette[c] is None else "0" for c in row)
        mask += int(bits, 2).to_bytes(SIZE // 8, "big")
    return header + table + pixels + mask


def icon_file(palette, rows):
    image = image_bytes(palette, rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, MAX_COLORS, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_icon.py ART ICON\n")
        return 2
    try:
        palette, rows = read_art(argv[1])
        data = icon_file(palette, rows)
    except (OSError, UnicodeDecodeError, ArtError) as error:
        sys.stderr.write(f"make_icon.py: {argv[1]}: {error}\n")
        return 1
    with open(argv[2], "wb") as icon:
        icon.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
