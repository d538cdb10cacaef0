"""What the picture generators share for their XPM files: a picture as XPM 3 text, and writing a
file or checking that the committed file is exactly what its generator makes now."""


def xpm_text(name, width, height, colours, rows):
    """The picture as a C array called name: colours is a list of (character, value) pairs, the
    value an "#RRGGBB" colour or "None" for transparent; rows are the picture's lines of those
    characters, one character a pixel."""
    lines = ["/* XPM */", "static char *%s[] = {" % name,
             '"%d %d %d 1",' % (width, height, len(colours))]
    lines += ['"%s c %s",' % (char, value) for char, value in colours]
    for i, row in enumerate(rows):
        lines.append('"%s"%s' % (row, "," if i + 1 < len(rows) else ""))
    lines.append("};")
    return "\n".join(lines) + "\n"


def to_xpm(name, grid, keys, rgb):
    """The grid (rows of colour numbers, None for transparent) as an XPM 3 array called name; keys
    gives each colour's character, rgb its standard EGA value. Only the colours the grid uses are
    listed, transparent first, then by number."""
    used = sorted({c for row in grid for c in row}, key=lambda c: -1 if c is None else c)
    unknown = [c for c in used if c not in keys or (c is not None and c not in rgb)]
    assert not unknown, "%s uses colours %s" % (name, unknown)
    colours = [(keys[c], "None" if c is None else rgb[c]) for c in used]
    rows = ["".join(keys[c] for c in row) for row in grid]
    return xpm_text(name, len(grid[0]), len(grid), colours, rows)


def write_or_check(path, text, check):
    """Writes the text to path, or with check only compares; True when the file was stale (it
    differs, or cannot be read), which check mode reports."""
    if not check:
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
        return False
    try:
        with open(path, encoding="ascii") as f:
            stale = f.read() != text
    except OSError:
        stale = True
    if stale:
        print("differs: " + path)
    return stale
