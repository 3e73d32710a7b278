#!/usr/bin/python3
"""Draws docs/figures/vehicle_frame.svg: the map frame, the vehicle's pose and one range
reading along its beam, with the angles and their signs as the estimator takes them.

    /usr/bin/python3 docs/figures/vehicle_frame.py [OUTPUT.svg]

Needs Debian's python3-matplotlib. The picture is written with fixed ids and no date, so
running the script again gives the same file. With VEHICLE_FRAME_PNG=FILE in the
environment it also writes a PNG of it, to look at where no viewer reads SVG.
"""
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import Arc, FancyArrowPatch, Polygon  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The pose drawn: position, heading and beam angle (radians), and the wall the beam meets.
X, Y = 2.2, 1.3
HEADING = math.radians(25)
BEAM = math.radians(55)
WALL_Y = 4.6


def arrow(ax, start, end, colour, width=1.6, style="-|>", **kw):
    ax.add_patch(FancyArrowPatch(start, end, arrowstyle=style, mutation_scale=14,
                                 color=colour, linewidth=width, **kw))


def angle_arc(ax, centre, radius, start, end, colour, label, label_radius, shift=(0, 0)):
    """An arc from angle start to angle end (radians, counter-clockwise), arrow at its end."""
    ax.add_patch(Arc(centre, 2 * radius, 2 * radius, theta1=math.degrees(start),
                     theta2=math.degrees(end), color=colour, linewidth=1.2))
    tip = (centre[0] + radius * math.cos(end), centre[1] + radius * math.sin(end))
    back = end - 0.12
    before = (centre[0] + radius * math.cos(back), centre[1] + radius * math.sin(back))
    arrow(ax, before, tip, colour, width=1.2)
    middle = (start + end) / 2
    ax.text(centre[0] + label_radius * math.cos(middle) + shift[0],
            centre[1] + label_radius * math.sin(middle) + shift[1], label, color=colour,
            fontsize=13, ha="center", va="center")


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "vehicle_frame.svg")
    plt.rcParams.update({"svg.hashsalt": "tavorin", "svg.fonttype": "none",
                         "font.family": "DejaVu Sans"})
    fig, ax = plt.subplots(figsize=(7.2, 5.0))
    ax.set_xlim(-0.4, 7.6)
    ax.set_ylim(-0.5, 5.3)
    ax.set_aspect("equal")
    ax.axis("off")

    # The map frame: x to the right, y up; angles from x towards y.
    arrow(ax, (0, 0), (7.2, 0), "black", width=1.2)
    arrow(ax, (0, 0), (0, 5.0), "black", width=1.2)
    ax.text(7.25, -0.25, "x", fontsize=13)
    ax.text(-0.3, 5.0, "y", fontsize=13)
    ax.text(0.1, -0.4, "map frame (map units)", fontsize=9, color="0.3")

    # A wall of the map, which the beam meets.
    ax.plot([0.4, 7.0], [WALL_Y, WALL_Y], color="tab:blue", linewidth=3)
    ax.text(5.3, WALL_Y + 0.15, "a segment of the map", color="tab:blue", fontsize=9)

    # The vehicle: a body along its heading, its nose forward.
    c, s = math.cos(HEADING), math.sin(HEADING)

    def at(forward, left):
        return (X + forward * c - left * s, Y + forward * s + left * c)

    body = [at(0.6, 0), at(0.25, 0.22), at(-0.45, 0.22), at(-0.45, -0.22), at(0.25, -0.22)]
    ax.add_patch(Polygon(body, closed=True, facecolor="0.85", edgecolor="black"))
    ax.plot([X], [Y], "ko", markersize=4)
    ax.text(X + 0.3, Y - 0.55, "(x, y)", fontsize=11, ha="center")

    # The heading: the vehicle's forward axis, theta from the map's x axis.
    forward = (X + 2.3 * c, Y + 2.3 * s)
    arrow(ax, (X, Y), forward, "black", width=1.2)
    ax.text(forward[0] + 0.05, forward[1] - 0.3, "forward axis", fontsize=9)
    ax.plot([X, X + 2.0], [Y, Y], color="0.5", linestyle="--", linewidth=1)
    angle_arc(ax, (X, Y), 1.35, 0, HEADING, "tab:green", "θ  heading", 1.75, shift=(0.35, -0.05))

    # The beam: at beta from the forward axis, counter-clockwise; the range d along it.
    direction = HEADING + BEAM
    d = (WALL_Y - Y) / math.sin(direction)
    end = (X + d * math.cos(direction), Y + d * math.sin(direction))
    arrow(ax, (X, Y), end, "tab:red", width=1.8)
    ax.plot([end[0]], [end[1]], "o", color="tab:red", markersize=5)
    ax.text(end[0] + 0.12, end[1] - 0.45, "(x + d cos(θ + β),\n y + d sin(θ + β))",
            fontsize=9, color="tab:red")
    mid = (X + 0.55 * d * math.cos(direction), Y + 0.55 * d * math.sin(direction))
    ax.text(mid[0] - 1.2, mid[1], "range d", color="tab:red", fontsize=12)
    angle_arc(ax, (X, Y), 0.9, HEADING, direction, "tab:purple", "β  beam", 1.25,
              shift=(0.3, 0.05))

    ax.text(3.9, 0.55, "θ = heading reading − heading_offset, within ± heading_error\n"
            "β from data.txt's beam column, positive to the vehicle's left\n"
            "d within range ± range_error; angles in radians, up to whole turns",
            fontsize=9, color="0.2", va="center")

    fig.savefig(output, format="svg", bbox_inches="tight", metadata={"Date": None})
    if os.environ.get("VEHICLE_FRAME_PNG"):
        fig.savefig(os.environ["VEHICLE_FRAME_PNG"], dpi=100, bbox_inches="tight")


if __name__ == "__main__":
    main()
