#!/usr/bin/python3
"""Summarises the results table of examples/sweep/drift.toml as two markdown tables.

1. Where the truth drifts: for every scenario, drift share and window size, the rows whose
   box misses the true pose, over the seeds, for each window in each rounding, and for the
   sound window's smoothed table; and the runs lost.
2. On the missions that do not drift, rounded to nearest: the median widths (the median
   over the runs of each run's median width) and the 90th percentiles (likewise) of x, y
   and the heading; first the plain window against the sound one (what the sound window
   costs), then the sound window against its smoothing (what smoothing gains).

    python3 examples/sweep/drift_summary.py RESULTS_CSV
"""
import csv
import statistics
import sys
from collections import defaultdict

COORDINATES = ("x", "y", "heading")


def number(text):
    return float(text) if text not in ("", None) else None


def drift_of(mission):
    return mission.rsplit("-drift", 1)[1]


def missed(row, prefix=""):
    contained = row[prefix + "contained_steps"]
    return int(row["steps"]) - int(contained) if contained != "" else 0


def containment_table(rows):
    """Per scenario, drift share and window size (the missions that drift only)."""
    cells = defaultdict(lambda: defaultdict(int))
    for r in rows:
        scenario = r["mission"].rsplit("-drift", 1)[0]
        key = (scenario, drift_of(r["mission"]), int(r["window_size"]))
        cell = cells[key]
        mode = f'{r["window"]} {r["rounding"]}'
        cell[mode] += missed(r)
        cell["rows " + mode] += int(r["steps"])
        cell["lost " + mode] += r["lost"] == "yes"
        if r["window"] == "sound":
            cell["smoothed " + r["rounding"]] += missed(r, "smoothed_")
    lines = ["| scenario | drift | window_size | rows | plain, nearest | plain, outward | "
             "sound, nearest | sound, outward | sound smoothed, nearest | "
             "sound smoothed, outward | runs lost (plain / sound) |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for (scenario, drift, window), c in sorted(cells.items()):
        if drift == "0":
            continue
        lines.append(
            f"| `{scenario}` | {drift} | {window} | {c['rows sound nearest']} | "
            f"{c['plain nearest']} | {c['plain outward']} | {c['sound nearest']} | "
            f"{c['sound outward']} | {c['smoothed nearest']} | {c['smoothed outward']} | "
            f"{c['lost plain nearest']} / {c['lost sound nearest']} |")
    return "\n".join(lines)


def width_tables(rows):
    """What the sound window costs against the plain one, and what smoothing gains against
    the sound window's filter, on the missions that do not drift."""
    runs = defaultdict(list)
    for r in rows:
        if drift_of(r["mission"]) != "0" or r["rounding"] != "nearest" or r["lost"] == "yes":
            continue
        scenario = r["mission"].rsplit("-drift", 1)[0]
        runs[(scenario, int(r["window_size"]), r["window"])].append(r)

    def median_of(group, column):
        values = [number(r[column]) for r in group if number(r[column]) is not None]
        return statistics.median(values) if values else float("nan")

    def change(before, after):
        return f"{before:.3f} → {after:.3f} ({after / before - 1:+.0%})"

    columns = [(kind, c) for kind in ("median", "p90") for c in COORDINATES]
    head = "| scenario | window_size | " + " | ".join(f"{k} {c}" for k, c in columns) + " |"
    rule = "|---|---|" + "---|" * len(columns)
    cost, gain = [head, rule], [head, rule]
    for scenario, window in sorted({(s, w) for s, w, _ in runs}):
        plain, sound = runs[(scenario, window, "plain")], runs[(scenario, window, "sound")]
        cost.append(f"| `{scenario}` | {window} | " + " | ".join(
            change(median_of(plain, f"{k}_width_{c}"), median_of(sound, f"{k}_width_{c}"))
            for k, c in columns) + " |")
        gain.append(f"| `{scenario}` | {window} | " + " | ".join(
            change(median_of(sound, f"{k}_width_{c}"),
                   median_of(sound, f"smoothed_{k}_width_{c}")) for k, c in columns) + " |")
    return "\n".join(cost), "\n".join(gain)


def main():
    with open(sys.argv[1], newline="") as f:
        rows = [r for r in csv.DictReader(f) if r["status"] == "ok"]
    cost, gain = width_tables(rows)
    print("Rows whose box misses the true pose, over the seeds:\n")
    print(containment_table(rows))
    print("\nThe widths of the plain window and of the sound one, on the missions that do not "
          "drift:\n")
    print(cost)
    print("\nThe widths of the sound window and of its smoothing, on the missions that do not "
          "drift:\n")
    print(gain)
    return 0


if __name__ == "__main__":
    sys.exit(main())
