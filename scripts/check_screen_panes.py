#!/usr/bin/python3
"""Checks a screenshot of the window against the bitmaps saved by its run: every pane must
be on screen whole, where the form's layout puts it, and hold exactly the pixels of its
bitmap. Usage: check_screen_panes.py SCREENSHOT MISSION_FOLDER. Exit 0 when all hold."""
import sys

from PIL import Image

# File, and the pane's place in the form's content, in pane order (app/window/form_layout.h).
PANES = [
    ("Rsivia.bmp", 8, 20),
    ("Rchenille.bmp", 8, 460),
    ("Rdiagramme.bmp", 376, 20),
    ("Rd.bmp", 376, 332),
    ("Rx.bmp", 376, 401),
    ("Ry.bmp", 376, 470),
    ("Rtheta.bmp", 376, 539),
    ("Rv.bmp", 376, 608),
    ("Rxy.bmp", 8, 240),
]


def rows_of(image):
    data, (w, h) = image.tobytes(), image.size
    return [data[y * w * 3:(y + 1) * w * 3] for y in range(h)]


def holds(screen, pane, x, y):
    w = len(pane[0]) // 3
    if y < 0 or y + len(pane) > len(screen) or x < 0 or (x + w) * 3 > len(screen[0]):
        return False
    return all(screen[y + r][x * 3:(x + w) * 3] == pane[r] for r in range(len(pane)))


def find(screen, pane):
    """Where the pane's pixels are on screen, or None; the row with most colours leads."""
    key = max(range(len(pane)), key=lambda r: len(set(pane[r][i:i + 3] for i in range(0, len(pane[r]), 3))))
    for y in range(len(screen)):
        at = screen[y].find(pane[key])
        while at >= 0:
            if at % 3 == 0 and holds(screen, pane, at // 3, y - key):
                return at // 3, y - key
            at = screen[y].find(pane[key], at + 1)
    return None


def main():
    screen = rows_of(Image.open(sys.argv[1]).convert("RGB"))
    panes = [rows_of(Image.open(f"{sys.argv[2]}/{name}").convert("RGB")) for name, _, _ in PANES]
    # The content's corner from the pane with the most varied picture.
    lead = max(range(len(panes)), key=lambda i: len(set(panes[i][len(panes[i]) // 2])))
    found = find(screen, panes[lead])
    if found is None:
        print(f"{PANES[lead][0]}: not found on screen whole")
        return 1
    left, top = found[0] - PANES[lead][1], found[1] - PANES[lead][2]
    failed = 0
    for (name, x, y), pane in zip(PANES, panes):
        if not holds(screen, pane, left + x, top + y):
            print(f"{name}: the screen at ({left + x}, {top + y}) does not hold its pixels")
            failed += 1
    print(f"content at ({left}, {top}): {len(PANES) - failed} of {len(PANES)} panes as saved")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
