"""A small PNG writer for the preview pictures of the generators: 8-bit RGB, no interlace, every
row unfiltered, the whole picture in one IDAT chunk compressed at zlib's level 9."""

import struct
import zlib


def png_bytes(width, height, rgb_rows):
    """The PNG file of a picture given as rows of R, G, B byte values, top row first."""
    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(path, width, height, rgb_rows):
    """Writes the picture (rows of R, G, B byte values) to path as a PNG file."""
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rgb_rows))
