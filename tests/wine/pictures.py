"""Two PNG pictures held against each other, for the Wine stage.

    python3 pictures.py A.png B.png STEP MAX_PIXELS [X0,Y0-X1,Y1]

prints "differing=N over=M largest=D box=X0,Y0-X1,Y1": N pixels differ by
more than 1 in a channel, M by more than STEP, D is the largest difference
and the box holds every pixel that differs at all. Exits 1 when more than
MAX_PIXELS pixels differ by more than STEP, 2 when the pictures cannot be
read or differ in size. With a box, only the pixels inside it count.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import png_file  # noqa: E402


def read_png(path):
    """The picture's RGB rows: the frames are held by colour, not alpha."""
    width, height, channels, rows = png_file.read_png(path)
    if channels == 4:
        rows = [bytes(v for j, v in enumerate(row) if j % 4 != 3) for row in rows]
    return width, height, rows


def read_pair(tool, path_a, path_b):
    """Both pictures by read_png, or None once `tool` has said which could
    not be read."""
    try:
        return read_png(path_a), read_png(path_b)
    except (OSError, ValueError) as error:
        print(tool + ":", error)
        return None


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pair = read_pair("pictures", sys.argv[1], sys.argv[2])
    if pair is None:
        return 2
    (wa, ha, a), (wb, hb, b) = pair
    if (wa, ha) != (wb, hb):
        print("pictures: %dx%d against %dx%d" % (wa, ha, wb, hb))
        return 2
    step = int(sys.argv[3])
    x0, y0, x1, y1 = 0, 0, wa - 1, ha - 1
    if len(sys.argv) == 6:
        corners = sys.argv[5].split("-")
        (x0, y0), (x1, y1) = (map(int, corner.split(",")) for corner in corners)
    differing, over, largest = 0, 0, 0
    box = [wa, ha, -1, -1]
    for y in range(y0, y1 + 1):
        ra, rb = a[y], b[y]
        if ra == rb:
            continue
        for x in range(x0, x1 + 1):
            d = max(abs(ra[3 * x + k] - rb[3 * x + k]) for k in range(3))
            if d:
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                largest = max(largest, d)
                differing += d > 1
                over += d > step
    print("differing=%d over=%d largest=%d box=%d,%d-%d,%d" % (differing, over, largest, *box))
    return 0 if over <= int(sys.argv[4]) else 1


if __name__ == "__main__":
    sys.exit(main())
