#!/usr/bin/python3
"""Replays missions in both roundings and compares them: the example missions and simulated
ones of every scenario over several seeds. For each mission, every box of the guaranteed mode
must hold the box rounded to nearest (up to the nearest box's own rounding, --tolerance), the
true pose must lie in the guaranteed box at least wherever it lies in the nearest one, and the
median widths must agree within --width-ratio. Both roundings run the same window: the plain
one, which carries the boxes by the motion model alone, and the sound one, which adds the
drift bounds (--windows). Prints one line per mission and window; exits 1 when a check fails.

  bench/guaranteed_sweep.py [--build DIR] [--work DIR] [--seeds N] [--tolerance T]
                            [--width-ratio R] [--windows plain,sound]
"""
import argparse
import csv
import os
import re
import shutil
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COORDINATES = ("x", "y", "heading")


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def replay(build, mission, out, guaranteed, window):
    os.makedirs(out, exist_ok=True)
    table = os.path.join(out, "estimates.csv")
    command = [os.path.join(build, "app", "tavorin"), "-q", "--no-draw", "--threads", "1",
               "--sound-window" if window == "sound" else "--no-sound-window",
               "--csv", table, "-o", out, mission]
    if guaranteed:
        command.insert(1, "--guaranteed")
    run(command)
    with open(table, newline="") as f:
        rows = list(csv.DictReader(f))
    evaluation = run([os.path.join(build, "tools", "tavorin-evaluate"), mission, "--log",
                      os.path.join(out, "info.txt")])
    inside = re.search(r"true pose in box\s+(\d+) of (\d+)", evaluation)
    return rows, int(inside.group(1)), int(inside.group(2)), median_widths(rows)


def median_widths(rows):
    medians = {}
    for c in COORDINATES:
        widths = sorted(float(r[c + "_sup"]) - float(r[c + "_inf"]) for r in rows
                        if r[c + "_inf"] != "")
        if widths:
            medians[c] = widths[len(widths) // 2]
    return medians


def bound(row, name):
    text = row[name]
    return None if text == "" else float(text)


def compare(mission, work, window, args):
    nearest = replay(args.build, mission, os.path.join(work, "nearest"), False, window)
    guaranteed = replay(args.build, mission, os.path.join(work, "guaranteed"), True, window)
    failures = []
    rows_n, rows_g = nearest[0], guaranteed[0]
    if len(rows_n) != len(rows_g):
        failures.append(f"{len(rows_n)} nearest rows, {len(rows_g)} guaranteed")
    excess = 0.0
    for n, g in zip(rows_n, rows_g):
        for c in COORDINATES:
            lo_n, hi_n = bound(n, c + "_inf"), bound(n, c + "_sup")
            if lo_n is None:
                continue
            lo_g, hi_g = bound(g, c + "_inf"), bound(g, c + "_sup")
            if lo_g is None:
                failures.append(f"sample {n['localised_row']}: guaranteed {c} empty")
                continue
            excess = max(excess, lo_g - lo_n, hi_n - hi_g)
    if excess > args.tolerance:
        failures.append(f"a nearest box reaches {excess:.3g} past the guaranteed one")
    if guaranteed[1] < nearest[1]:
        failures.append(f"true pose in {guaranteed[1]} guaranteed boxes, {nearest[1]} nearest")
    ratios = []
    for c in COORDINATES:
        d, g = nearest[3].get(c), guaranteed[3].get(c)
        if d and g:
            ratios.append(g / d)
            if abs(g / d - 1) > args.width_ratio:
                failures.append(f"median {c} width {g} against {d}")
    worst = max(ratios, key=lambda r: abs(r - 1)) if ratios else 1.0
    line = (f"{os.path.basename(os.path.dirname(work)):<16} {window:<5} true pose {guaranteed[1]:>4} / {guaranteed[2]:<4} "
            f"(nearest {nearest[1]:>4})  largest excess {excess:.2g}  "
            f"median width ratio {worst:.12f}")
    return line, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    parser.add_argument("--work", default=None)
    parser.add_argument("--seeds", type=int, default=3)
    parser.add_argument("--tolerance", type=float, default=1e-12)
    parser.add_argument("--width-ratio", type=float, default=0.01)
    parser.add_argument("--windows", default="plain,sound")
    args = parser.parse_args()
    work = args.work or os.path.join(args.build, "guaranteed-sweep")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    missions = [(name, os.path.join(REPO, "examples", name))
                for name in ("pool", "pillars", "lshape")]
    for scenario in ("pool", "pillars", "lshape"):
        for seed in range(1, args.seeds + 1):
            name = f"{scenario}-seed-{seed}"
            folder = os.path.join(work, "missions", name)
            run([os.path.join(args.build, "tools", "tavorin-simulate"), "--scenario", scenario,
                 "--seed", str(seed), "--out", folder])
            missions.append((name, folder))

    status = 0
    for name, folder in missions:
        for window in args.windows.split(","):
            line, failures = compare(folder, os.path.join(work, name, window), window, args)
            print(line)
            for failure in failures:
                print(f"  {name}, {window} window: {failure}", file=sys.stderr)
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
