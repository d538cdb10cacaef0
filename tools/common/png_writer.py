"""A small PNG writer for the pictures of the generators: 8-bit RGB (the previews) or RGBA (the
desktop icon), no interlace, every row unfiltered, the whole picture in one IDAT chunk compressed at
zlib's level 9."""

import struct
import zlib


def png_bytes(width, height, rgb_rows, alpha=False):
    """The PNG file of a picture given as rows of R, G, B byte values (R, G, B, A with alpha), top
    row first."""
    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(path, width, height, rgb_rows, alpha=False):
    """Writes the picture (rows of R, G, B byte values, or R, G, B, A with alpha) to path as a PNG
    file."""
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rgb_rows, alpha))
