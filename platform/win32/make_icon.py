#!/usr/bin/env python3
"""Writes the Windows icon file of the program from its icon art.

    make_icon.py MainIcon.txt MainIcon.ico

The art is a palette of at most 16 colours, each named by one character
("<char> RRGGBB", or "<char> none" for transparent), then 32 rows of 32 such
characters; lines starting with "!" are comments, and blank lines and
trailing white space do not count. The icon holds one 32 x 32 image with
16 colours and a transparency mask.

A script and not a CMake step, since CMake cannot write arbitrary bytes;
and not a C++ tool, which would make the program's cross build need a
native compiler as well.
"""

import struct
import sys

SIZE = 32
MAX_COLORS = 16


class ArtError(Exception):
    pass


def parse_palette_entry(number, line, palette):
    fields = line.split()
    if len(fields) != 2 or len(fields[0]) != 1:
        raise ArtError(f"line {number}: expected '<char> RRGGBB' or '<char> none'")
    char, value = fields
    if char in palette:
        raise ArtError(f"line {number}: '{char}' is defined twice")
    if value == "none":
        palette[char] = None
        return
    if len(value) != 6 or any(c not in "0123456789abcdefABCDEF" for c in value):
        raise ArtError(f"line {number}: bad colour '{value}'")
    palette[char] = int(value, 16)


def parse_art(text):
    """Returns the palette (char -> 0xRRGGBB or None) and the rows."""
    palette, rows, section = {}, [], None
    for number, line in enumerate(text.split("\n"), 1):
        line = line.rstrip(" \t\r")
        if not line or line.startswith("!"):
            continue
        if line in ("palette", "pixels"):
            section = line
        elif section == "palette":
            parse_palette_entry(number, line, palette)
        elif section == "pixels":
            if len(line) != SIZE:
                raise ArtError(f"line {number}: a row needs {SIZE} characters")
            unknown = [c for c in line if c not in palette]
            if unknown:
                raise ArtError(f"line {number}: '{unknown[0]}' is not in the palette")
            rows.append(line)
        else:
            raise ArtError(f"line {number}: expected 'palette'")
    if len(rows) != SIZE:
        raise ArtError(f"the art has {len(rows)} rows, not {SIZE}")
    if sum(color is not None for color in palette.values()) > MAX_COLORS:
        raise ArtError(f"more than {MAX_COLORS} colours")
    return palette, rows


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
        with open(argv[1], encoding="ascii") as art:
            palette, rows = parse_art(art.read())
        data = icon_file(palette, rows)
    except (OSError, UnicodeDecodeError, ArtError) as error:
        sys.stderr.write(f"make_icon.py: {argv[1]}: {error}\n")
        return 1
    with open(argv[2], "wb") as icon:
        icon.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
