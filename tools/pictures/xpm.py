"""What the picture generators here share: a grid of colour numbers as XPM text, and writing a
picture or checking that the committed file is exactly what the generator makes now."""


def to_xpm(name, grid, keys, rgb):
    """The grid (rows of colour numbers, None for transparent) as an XPM 3 array called name; keys
    gives each colour's character, rgb its standard EGA value."""
    used = sorted({c for row in grid for c in row}, key=lambda c: -1 if c is None else c)
    lines = ["/* XPM */", "static char *%s[] = {" % name,
             '"%d %d %d 1",' % (len(grid[0]), len(grid), len(used))]
    for c in used:
        lines.append('"%s c %s",' % (keys[c], "None" if c is None else rgb[c]))
    for i, row in enumerate(grid):
        text = "".join(keys[c] for c in row)
        lines.append('"%s"%s' % (text, "," if i + 1 < len(grid) else ""))
    lines.append("};")
    return "\n".join(lines) + "\n"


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
