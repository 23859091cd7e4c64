#!/usr/bin/env python3
"""Writes qelsfx.ico: one 32x32 image in 16 colours, a box with an arrow into it.

Run it again only to change the picture; the .ico it makes is kept in the tree.
"""
import struct
import sys

SIZE = 32
PALETTE = [  # blue, green, red, 0
    (0, 0, 0, 0), (0x20, 0x50, 0x90, 0), (0x40, 0x90, 0xD8, 0), (0xFF, 0xFF, 0xFF, 0),
    (0x30, 0x80, 0x20, 0), (0x50, 0xC0, 0x40, 0),
] + [(0, 0, 0, 0)] * 10

def pixel(x, y):
    """Colour index at x, y (y = 0 is the top row); None is transparent."""
    if 4 <= x <= 27 and 14 <= y <= 29:          # the box
        if x in (4, 27) or y in (14, 29):
            return 1
        return 2
    if 13 <= x <= 18 and 2 <= y <= 12:          # arrow shaft
        return 5 if x not in (13, 18) else 4
    if 9 <= x <= 22 and 12 <= y <= 19 and abs(x - 15.5) <= 19.5 - y:  # arrow head
        return 5
    return None

def image():
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):            # rows are stored bottom up
        row = bytearray()
        for x in range(0, SIZE, 2):
            a, b = pixel(x, y), pixel(x + 1, y)
            row.append(((a or 0) << 4) | (b or 0))
        xor += row
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (1 if pixel(x, y) is None else 0)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(bytes(c) for c in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)

def main(path):
    data = image()
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(data), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + data)

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "qelsfx.ico")
