"""Two PNG pictures held against each other, for the Wine stage.

    python3 pictures.py A.png B.png STEP MAX_PIXELS [X0,Y0-X1,Y1]

prints "differing=N over=M largest=D box=X0,Y0-X1,Y1": N pixels differ by
more than 1 in a channel, M by more than STEP, D is the largest difference
and the box holds every pixel that differs at all. Exits 1 when more than
MAX_PIXELS pixels differ by more than STEP, 2 when the pictures cannot be
read or differ in size. With a box, only the pixels inside it count.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind_of_filter = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                row[i] = (row[i] + a) & 255
            elif kind_of_filter == 2:
                row[i] = (row[i] + b) & 255
            elif kind_of_filter == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row) if channels == 3 else bytes(v for j, v in enumerate(row) if j % 4 != 3))
        previous = row
    return width, height, rows


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        wa, ha, a = read_png(sys.argv[1])
        wb, hb, b = read_png(sys.argv[2])
    except (OSError, ValueError, zlib.error) as error:
        print("pictures:", error)
        return 2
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
