#!/usr/bin/env python3
"""Draws bootmenu.ico: the blue menu in small, a frame with a highlighted row among
light-grey ones, at 16, 32 and 48 pixels. Run it here to make the icon again."""
import struct

BLUE = (0xAA, 0x00, 0x00, 0xFF)      # (blue, green, red, alpha): the menu's blue
GREY = (0xAA, 0xAA, 0xAA, 0xFF)      # light grey text
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)     # the frame and the highlight
YELLOW = (0x55, 0xFF, 0xFF, 0xFF)    # the title


def draw(size):
    unit = size / 16
    px = [[BLUE] * size for _ in range(size)]

    def box(x0, y0, x1, y1, colour):
        for y in range(int(y0 * unit), max(int(y1 * unit), int(y0 * unit) + 1)):
            for x in range(int(x0 * unit), max(int(x1 * unit), int(x0 * unit) + 1)):
                px[y][x] = colour

    # The frame: a line on each side, inside the blue.
    box(1, 1, 15, 1.75, WHITE)
    box(1, 14.25, 15, 15, WHITE)
    box(1, 1, 1.75, 15, WHITE)
    box(14.25, 1, 15, 15, WHITE)
    box(5, 3, 11, 4, YELLOW)  # the title
    for row, y in enumerate((5.5, 7.5, 9.5, 11.5)):
        box(3.5, y, 12.5, y + 1, WHITE if row == 1 else GREY)
    return px


def dib(size):
    px = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes(p) for row in reversed(px) for p in row)
    mask_row = ((size + 31) // 32) * 4
    return header + colours + bytes(mask_row * size)


def main():
    sizes = (16, 32, 48)
    images = [dib(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open("bootmenu.ico", "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
