"""Pictures of the table of tavorin --paving: the kept pieces of one step's paving, in x
and y over the map, and in x and heading, with their hull, as the paving pane draws them
(each kept piece filled red, the hull outlined in green), at the scale of the pieces.
"""

import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PatchCollection  # noqa: E402
from matplotlib.patches import Rectangle  # noqa: E402

from tavorin_runs import InputError, read_observer, read_paving  # noqa: E402


def _hull(pieces, k):
    return min(p[k][0] for p in pieces), max(p[k][1] for p in pieces)


def plot_pieces(ax, pieces, across, up, observer=None):
    """The pieces' projections on coordinates across and up (0 x, 1 y, 2 heading), filled
    red and edged in blue, their hull outlined in green; the map's walls when given."""
    rectangles = [Rectangle((p[across][0], p[up][0]), p[across][1] - p[across][0],
                            p[up][1] - p[up][0]) for p in pieces]
    ax.add_collection(PatchCollection(rectangles, facecolor="red", edgecolor="blue",
                                      linewidth=0.4))
    (x0, x1), (y0, y1) = _hull(pieces, across), _hull(pieces, up)
    ax.add_patch(Rectangle((x0, y0), x1 - x0, y1 - y0, fill=False, edgecolor="green",
                           linewidth=1.5, label="hull"))
    if observer:
        for x_a, y_a, x_b, y_b in observer["segments"]:
            ax.plot([x_a, x_b], [y_a, y_b], color="0.2", linewidth=2)
    pad_x, pad_y = 0.15 * (x1 - x0) or 0.01, 0.15 * (y1 - y0) or 0.01
    ax.set_xlim(x0 - pad_x, x1 + pad_x)
    ax.set_ylim(y0 - pad_y, y1 + pad_y)
    ax.grid(True, linewidth=0.3)


def paving_figure(pieces, step, observer=None, title=""):
    fig, (xy, xh) = plt.subplots(1, 2, figsize=(12, 5), layout="constrained")
    plot_pieces(xy, pieces, 0, 1, observer)
    xy.set_xlabel("x (map units)")
    xy.set_ylabel("y (map units)")
    plot_pieces(xh, pieces, 0, 2)
    xh.set_xlabel("x (map units)")
    xh.set_ylabel("heading (rad)")
    xy.legend(loc="upper right", fontsize=8)
    (x0, x1), (y0, y1), (h0, h1) = (_hull(pieces, k) for k in range(3))
    fig.suptitle(title or f"Step {step}: {len(pieces)} kept pieces, hull x [{x0:.6g}, {x1:.6g}], "
                 f"y [{y0:.6g}, {y1:.6g}], heading [{h0:.6g}, {h1:.6g}]", fontsize=11)
    return fig


def add_command(commands, save):
    """The paving command of tavorin-plot; save writes a figure in the formats asked for."""
    parser = commands.add_parser(
        "paving", help="the kept pieces of one step of the table of tavorin --paving",
        description="Draws the kept pieces of one step's paving in x and y, and in x and "
        "heading, with their hull, into PREFIX.png and PREFIX.svg (default: beside the "
        "table, paving-STEP).")
    parser.add_argument("table", metavar="PAVING", help="the table of tavorin --paving")
    parser.add_argument("--step", type=int, required=True, help="the step to draw")
    parser.add_argument("--mission", metavar="DIR", help="the mission, for its walls")
    parser.add_argument("-o", "--output", metavar="PREFIX")
    parser.add_argument("--format", default="svg",
                        help="formats besides PNG, comma-separated: svg, pdf (default: svg)")
    parser.add_argument("--title")

    def run(args):
        pavings = read_paving(args.table)
        if args.step not in pavings:
            raise InputError(f"{args.table}: no piece of step {args.step}; the table holds "
                             f"{len(pavings)} steps" +
                             (f", from {min(pavings)} to {max(pavings)}" if pavings else ""))
        observer = (read_observer(os.path.join(args.mission, "observer.txt"))
                    if args.mission else None)
        out = args.output or os.path.join(os.path.dirname(args.table) or ".",
                                          f"paving-{args.step}")
        formats = ["png"] + [f for f in args.format.split(",") if f and f != "png"]
        figure = paving_figure(pavings[args.step], args.step, observer, args.title or "")
        for written in save(figure, out, formats):
            print(written)

    parser.set_defaults(handler=run)
