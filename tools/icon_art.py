"""Reads the program's icon art, the one source of every icon file.

The art is a palette of at most 16 colours, each named by one character
("<char> RRGGBB", or "<char> none" for transparent), then 32 rows of 32 such
characters; lines starting with "!" are comments, and blank lines and
trailing white space do not count.

Shared by the writers of the Windows icon and of the PNG icons, so that
both read the art by the same rules.
"""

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


def read_art(path):
    """Parses the art file at path; OSError and UnicodeDecodeError pass."""
    with open(path, encoding="ascii") as art:
        return parse_art(art.read())
