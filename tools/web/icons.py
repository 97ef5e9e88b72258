#!/usr/bin/env python3
"""Draws the page's icons (web/icon-192.png, web/icon-512.png) in the quiz's own look: the main
menu's blue panel in its double-line frame, and a block letter M in the title screen's yellow,
on the 80x25 screen's black. Run again only when the look changes; the PNGs are kept in git.
Python's standard library alone."""
import struct
import sys
import zlib
from pathlib import Path

# The text screen's colours (CGA): black, blue, white, bright white, yellow.
BLACK, BLUE, WHITE, BRIGHT, YELLOW = (0, 0, 0), (0, 0, 0xAA), (0xAA,) * 3, (0xFF,) * 3, (0xFF, 0xFF, 0x55)
SHADOW = (0x20,) * 3

# The block letter, one cell a block, as the title screen draws its letters with full blocks.
LETTER = ["##   ##",
          "### ###",
          "## # ##",
          "##   ##",
          "##   ##"]


def draw(size: int) -> list:
    """The picture as rows of (r, g, b)."""
    unit = size / 32  # the picture is laid out on a 32 x 32 grid
    image = [[BLACK] * size for _ in range(size)]

    def box(x0, y0, x1, y1, fill):
        for y in range(round(y0 * unit), round(y1 * unit)):
            image[y][round(x0 * unit):round(x1 * unit)] = [fill] * (round(x1 * unit) - round(x0 * unit))

    # The panel and its shadow.
    box(3, 4, 30, 29, SHADOW)
    box(2, 3, 29, 28, BLUE)
    # The double-line frame: two lines of white half a cell apart.
    for inset in (1.0, 2.0):
        x0, y0, x1, y1 = 2 + inset, 3 + inset, 29 - inset, 28 - inset
        w = 0.5
        box(x0, y0, x1, y0 + w, WHITE)
        box(x0, y1 - w, x1, y1, WHITE)
        box(x0, y0, x0 + w, y1, WHITE)
        box(x1 - w, y0, x1, y1, WHITE)
    # The letter: 7 x 5 blocks of 2.5 x 3 units, centred in the panel.
    bw, bh = 2.5, 3.0
    left = 2 + (27 - 7 * bw) / 2
    top = 3 + (25 - 5 * bh) / 2
    for r, line in enumerate(LETTER):
        for c, ch in enumerate(line):
            if ch == "#":
                box(left + c * bw, top + r * bh, left + (c + 1) * bw, top + (r + 1) * bh, YELLOW)
    # A bright underline, as the menu's highlighted key.
    box(left, top + 5 * bh + 1, left + 7 * bw, top + 5 * bh + 1.5, BRIGHT)
    return image


def png(image: list) -> bytes:
    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    height, width = len(image), len(image[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in image)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main() -> int:
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "web")
    for size in (192, 512):
        (out / f"icon-{size}.png").write_bytes(png(draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
