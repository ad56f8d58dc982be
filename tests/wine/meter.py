"""The SDK's frame meter in a frame of the Windows host, for the Wine stage.

    python3 meter.py WITH.png WITHOUT.png STEP MAX_PIXELS

WITH is a frame with the meter loaded, WITHOUT the same frame of a run
without it. Prints "shaded=N% bars=B outside: differing=D over=M
largest=L": N of the meter's corner pixels differ from WITHOUT (its shade
darkens every one), B of them have a bar's own colour (the bars are
opaque), and outside the corner D pixels differ by more than 1 in a
channel, M by more than STEP. Exits 0 when the meter is drawn (at least
90% shaded, at least 60 bar pixels: one bar of a 20 ms frame is 2 by 30)
and no more than MAX_PIXELS pixels outside it differ by more than STEP;
1 otherwise; 2 when the pictures cannot be read or differ in size.
"""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from pictures import read_pair  # noqa: E402


def meter_layout():
    """The meter's numbers as frame_meter.c defines them, read from it."""
    with open(os.path.join(here, "..", "..", "sdk", "example", "frame_meter.c")) as f:
        defines = dict(re.findall(r"^#define METER_(\w+) (0x[0-9a-fA-F]+|\d+)", f.read(), re.M))
    return {name: int(value, 0) for name, value in defines.items()}


# The meter's corner: a shade of BORDER pixels around FRAMES bars of
# BAR_WIDTH pixels and HEIGHT pixels, MARGIN from the viewport's top left.
M = meter_layout()
LEFT = TOP = M["MARGIN"]
RIGHT = LEFT + 2 * M["BORDER"] + M["FRAMES"] * M["BAR_WIDTH"]
BOTTOM = TOP + 2 * M["BORDER"] + M["HEIGHT"]
# Green, yellow and red bars; a runtime may round a channel by a step.
BARS = tuple(((M[name] >> 16) & 255, (M[name] >> 8) & 255, M[name] & 255)
             for name in ("GOOD", "SLOW", "BAD"))

def main():
    if len(sys.argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pair = read_pair("meter", sys.argv[1], sys.argv[2])
    if pair is None:
        return 2
    (wa, ha, a), (wb, hb, b) = pair
    if (wa, ha) != (wb, hb) or wa < RIGHT or ha < BOTTOM:
        print("meter: %dx%d against %dx%d" % (wa, ha, wb, hb))
        return 2
    step = int(sys.argv[3])
    shaded = bars = differing = over = largest = 0
    for y in range(ha):
        for x in range(wa):
            pa = a[y][3 * x:3 * x + 3]
            pb = b[y][3 * x:3 * x + 3]
            if LEFT <= x < RIGHT and TOP <= y < BOTTOM:
                shaded += pa != pb
                bars += any(max(abs(pa[k] - bar[k]) for k in range(3)) <= 1 for bar in BARS)
                continue
            d = max(abs(pa[k] - pb[k]) for k in range(3))
            largest = max(largest, d)
            differing += d > 1
            over += d > step
    corner = (RIGHT - LEFT) * (BOTTOM - TOP)
    print("shaded=%d%% bars=%d outside: differing=%d over=%d largest=%d"
          % (100 * shaded // corner, bars, differing, over, largest))
    drawn = shaded * 10 >= corner * 9 and bars >= 60
    return 0 if drawn and over <= int(sys.argv[4]) else 1


if __name__ == "__main__":
    sys.exit(main())
