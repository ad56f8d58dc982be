"""Prints how many pixels of two PNG pictures of one size differ.

usage: changed_pixels.py A.png B.png

Reads 8-bit RGB and RGBA pictures without interlacing, as the preview
writes them; exits 2 on anything else.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_file import read_png  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        first, second = read_png(sys.argv[1]), read_png(sys.argv[2])
    except (OSError, ValueError) as error:
        print(f"changed_pixels.py: {error}", file=sys.stderr)
        return 2
    if first[:3] != second[:3]:
        print("changed_pixels.py: the pictures differ in size or kind", file=sys.stderr)
        return 2
    width, _, channels, _ = first
    changed = 0
    for row_a, row_b in zip(first[3], second[3]):
        for x in range(width):
            at = x * channels
            if row_a[at:at + channels] != row_b[at:at + channels]:
                changed += 1
    print(changed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
