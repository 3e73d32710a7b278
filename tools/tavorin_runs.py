"""The files of a replayed mission read back: observer.txt (settings and map), data.txt
(its time stamps), info.txt or the table of tavorin --csv as steps, truth.txt, and the
table of tavorin --paving. A step is a dict with step, dynamic, localised_row, data_row
(the sample whose pose the box bounds), time, x, y, heading ((lo, hi), or None when empty)
and lost; from a table that says what each step did, also paved, splits, budget,
contractions, pieces, outliers (a list of data rows), reset and, when timed, wall_time_s.
"""

import csv
import math
import os

TWO_PI = 2 * math.pi

SETTING_RECORDS = [
    ["window_size"],
    ["outlier_count"],
    ["static_bisections"],
    ["dynamic_bisections"],
    ["x_min", "x_max", "y_min", "y_max"],
    ["heading_offset"],
    ["heading_min", "heading_max"],
    ["range_error", "heading_error"],
    ["x_noise", "y_noise", "heading_noise"],
    ["area_x", "area_y", "area_radius"],
]


class InputError(Exception):
    """Bad input: the message names the file and the line."""


def _leading_numbers(text, count):
    """The first count numbers of a line, as the C library's scanf would read them."""
    values = []
    for word in text.split():
        if len(values) == count:
            break
        try:
            values.append(float(word))
        except ValueError:
            break
    return values


def _records(path):
    """(line number, text) of every line that is not a comment."""
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            if not line.startswith("%"):
                yield number, line


def _first_comment(path):
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("%"):
                return line[1:].strip()
            return ""
    return ""


def read_observer(path):
    """Settings and map of an observer.txt: a dict with the settings by name, "segments"
    as (x1, y1, x2, y2), "circles" as (x, y, radius) and "title", its first comment."""
    records = _records(path)
    result = {"segments": [], "circles": [], "title": _first_comment(path)}

    def take(names):
        try:
            number, line = next(records)
        except StopIteration:
            raise InputError(f"{path}: ends before {' '.join(names)}") from None
        values = _leading_numbers(line, len(names))
        if len(values) < len(names):
            raise InputError(f"{path}:{number}: expected {' '.join(names)}")
        return values

    for names in SETTING_RECORDS:
        result.update(zip(names, take(names)))
    result["window_size"] = int(result["window_size"])
    for _ in range(int(take(["circle count"])[0])):
        result["circles"].append(tuple(take(["cx", "cy", "r"])))
    for _ in range(int(take(["segment count"])[0])):
        result["segments"].append(tuple(take(["x1", "y1", "x2", "y2"])))
    return result


def read_times(path):
    """The time stamp of every sample of a data.txt (column 1), shorter lines keeping the
    previous value as the replay reads them."""
    times = []
    for _, line in _records(path):
        values = _leading_numbers(line, 1)
        times.append(values[0] if values else (times[-1] if times else 0.0))
    return times


def read_truth(path):
    """truth.txt: a list of (time, x, y, heading), one per sample of data.txt."""
    poses = []
    for number, line in _records(path):
        if not line.strip():
            continue
        values = _leading_numbers(line, 4)
        if len(values) < 4:
            raise InputError(f"{path}:{number}: expected time x y heading")
        poses.append(tuple(values))
    return poses


def _interval(text):
    """One coordinate of info.txt: EmptyInterval, a lone number, or [lo, hi]."""
    text = text.strip()
    if text == "EmptyInterval":
        return None
    if text.startswith("["):
        lo, hi = text.strip("[] ").split(",")
        return float(lo), float(hi)
    return float(text), float(text)


def read_log(path, window_size, times=None):
    """info.txt as steps (see read_table), with the data row each box bounds: the sample
    localised while the window fills, the next one from the step that fills it on. times,
    the data file's time stamps, give each step its mission time; without them the data
    row stands in."""
    steps, lost, static_count = [], False, 0
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("No solution"):
                lost = True
                continue
            if not (line.startswith("xhat=") or line.startswith("i=")):
                continue
            dynamic = line.startswith("i=")
            if dynamic:
                sample = int(line[2 : line.index("xhat=")])
            else:
                sample, static_count = static_count, static_count + 1
            try:
                rest = line[line.index("xhat=") + 5 :]
                x_text, rest = rest.split(",  yhat=")
                y_text, h_text = rest.split(",  thetahat=")
                box = [_interval(x_text), _interval(y_text), _interval(h_text)]
            except ValueError:
                raise InputError(f"{path}:{number}: expected an estimate line") from None
            row = sample + 1 if sample >= window_size - 1 else sample
            time = times[row] - times[0] if times and row < len(times) else float(row)
            steps.append(_step(len(steps), dynamic, sample, row, time, box))
    if lost and steps:
        steps[-1]["lost"] = True
    return steps


def _step(number, dynamic, sample, row, time, box):
    return {"step": number, "dynamic": dynamic, "localised_row": sample, "data_row": row,
            "time": time, "x": box[0], "y": box[1], "heading": box[2], "lost": False}


# The columns of what each step did, after the box's in the tables of tavorin.
DIAGNOSTIC_COLUMNS = ["paved", "splits", "budget", "contractions", "pieces", "outliers", "reset"]


def _diagnostics(row):
    did = {name: int(row[name]) for name in ("splits", "budget", "contractions", "pieces")}
    did["paved"] = row["paved"] == "1"
    did["reset"] = row["reset"] == "1"
    did["outliers"] = [int(r) for r in row["outliers"].split(";")] if row["outliers"] else []
    if row.get("wall_time_s"):
        did["wall_time_s"] = float(row["wall_time_s"])
    return did


def read_table(path):
    """The table of tavorin --csv as a list of steps: dicts with step, dynamic,
    localised_row, data_row, time, x, y, heading ((lo, hi) or None) and lost, and what each
    step did when the table says it."""
    steps = []
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        diagnosed = all(name in (reader.fieldnames or []) for name in DIAGNOSTIC_COLUMNS)
        for number, row in enumerate(reader, 2):
            try:
                box = []
                for name in ("x", "y", "heading"):
                    lo, hi = row[name + "_inf"], row[name + "_sup"]
                    box.append((float(lo), float(hi)) if lo and hi else None)
                step = _step(int(row["step"]), row["phase"] == "dynamic",
                             int(row["localised_row"]), int(row["data_row"]),
                             float(row["time"]), box)
                step["lost"] = row["lost"] == "1"
                if diagnosed:
                    step.update(_diagnostics(row))
            except (KeyError, ValueError, TypeError, AttributeError):
                raise InputError(f"{path}:{number}: expected a row of tavorin's table") from None
            steps.append(step)
    return steps


def read_paving(path):
    """The table of tavorin --paving: a dict from each step that has rows to the list of its
    kept pieces, in the order they were kept, each a tuple of the (lo, hi) of x, y and
    heading."""
    pavings = {}
    with open(path, newline="") as f:
        for number, row in enumerate(csv.DictReader(f), 2):
            try:
                step = int(row["step"])
                piece = tuple((float(row[f"{n}_inf"]), float(row[f"{n}_sup"]))
                              for n in ("x", "y", "heading"))
                if int(row["piece"]) != len(pavings.get(step, [])):
                    raise ValueError
            except (KeyError, ValueError, TypeError):
                raise InputError(f"{path}:{number}: expected a row of tavorin's paving table: "
                                 "step, piece (counted from 0 in each step) and six bounds") from None
            pavings.setdefault(step, []).append(piece)
    return pavings


def true_heading_near(heading, interval):
    """The true heading shifted by whole turns to lie as near the interval as it can."""
    if interval is None:
        return heading
    centre = (interval[0] + interval[1]) / 2
    return heading - TWO_PI * round((heading - centre) / TWO_PI)


def holds(step, pose):
    """Whether the step's box holds the pose (time, x, y, heading), the heading up to whole
    turns."""
    if step["x"] is None or step["y"] is None or step["heading"] is None:
        return False
    h = true_heading_near(pose[3], step["heading"])
    return all(lo <= v <= hi for (lo, hi), v in
               ((step["x"], pose[1]), (step["y"], pose[2]), (step["heading"], h)))


def load_run(folder, mission=None, log=None, table=None, truth=None):
    """Reads a run: observer.txt, data.txt and truth.txt from the mission folder (default:
    the run folder), the estimates from table, else log, else the run folder's estimates.csv
    when there is one, else its info.txt. Returns (observer, steps, truth or None)."""
    mission = mission or folder
    observer = read_observer(os.path.join(mission, "observer.txt"))
    if table is None and log is None:
        candidate = os.path.join(folder, "estimates.csv")
        if os.path.exists(candidate):
            table = candidate
        else:
            log = os.path.join(folder, "info.txt")
    if table is not None:
        steps = read_table(table)
    else:
        data = os.path.join(mission, "data.txt")
        times = read_times(data) if os.path.exists(data) else None
        steps = read_log(log, observer["window_size"], times)
    truth_path = truth or os.path.join(mission, "truth.txt")
    poses = read_truth(truth_path) if os.path.exists(truth_path) else None
    return observer, steps, poses
