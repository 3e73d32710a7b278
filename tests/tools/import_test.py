#!/usr/bin/python3
"""tavorin-import end to end, on the build's tools: the room's log in degrees and milliseconds
imports to the samples of examples/room and replays to its log byte for byte, on the room's
own map and on it drawn in GeoJSON and DXF; a speed column replays with the truth in every
box; every kind of bad row and description is refused naming its line, writing nothing.

Usage: import_test.py BUILD_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = Path(sys.argv.pop(1)).resolve()
SOURCE = Path(sys.argv.pop(1)).resolve()
TOOLS = BUILD / "tools"
ROOM = SOURCE / "examples" / "room"
IMPORT = SOURCE / "examples" / "import"


def run(*command):
    return subprocess.run([str(c) for c in command], capture_output=True, text=True)


def samples(data_file):
    """The numbers of data.txt's sample lines."""
    with open(data_file) as f:
        return [[float(v) for v in line.split()[:8]] for line in f if not line.startswith("%")]


def map_lines(observer_file):
    with open(observer_file) as f:
        text = f.read()
    return text[text.index("% circles"):]


class Import(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="tavorin-import-"))
        self.addCleanup(shutil.rmtree, self.work)

    def tavorin_import(self, table, description, *options, out="mission"):
        return run(TOOLS / "tavorin-import", table, description, "-o", self.work / out,
                   *options)

    def replay(self, mission, out):
        done = run(TOOLS / "tavorin_replay_core", mission, self.work / out)
        self.assertEqual(done.returncode, 0, done.stderr)
        return (self.work / out / "info.txt").read_bytes()

    def test_the_rooms_log_imports_to_the_rooms_samples_and_log(self):
        log = self.replay(ROOM, "room-run")
        for drawn in [[], ["--map", IMPORT / "room.geojson"], ["--map", IMPORT / "room.dxf"]]:
            with self.subTest(drawn=drawn):
                done = self.tavorin_import(IMPORT / "room-log.csv", IMPORT / "room-log.toml",
                                           "--observer", ROOM / "observer.txt", *drawn)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("500 samples", done.stdout)
                self.assertEqual(samples(self.work / "mission" / "data.txt"),
                                 samples(ROOM / "data.txt"))
                self.assertEqual(map_lines(self.work / "mission" / "observer.txt"),
                                 map_lines(ROOM / "observer.txt").replace(
                                     "% segments: count, then x1 y1 x2 y2; the room "
                                     "counter-clockwise, the inner wall both ways",
                                     "% segments (counter-clockwise): count, then x1 y1 x2 y2"))
                self.assertEqual(self.replay(self.work / "mission", "run"), log)

    def test_a_speed_column_makes_the_replays_speed(self):
        # The speeds the mission driver filters from the room's propulsion, from 0 at the
        # first dynamic sample, as a logger would have recorded them.
        rows = (IMPORT / "room-log.csv").read_text().splitlines()
        times = [float(r.split(",")[0]) / 1000 for r in rows[1:]]
        speeds, s = [0.0] * len(times), 0.0
        for k in range(10, len(times) - 1):
            dt = times[k + 1] - times[k]
            s = s + dt * 0.5 * ((0.5 / 6.0) * float(rows[k + 1].split(",")[3]) - s)
            speeds[k] = s
        table = self.work / "speed.csv"
        table.write_text("\n".join([rows[0].replace("thrust", "speed_mps")] + [
            ",".join(r.split(",")[:3] + [repr(v)] + r.split(",")[4:])
            for r, v in zip(rows[1:], speeds)]) + "\n")
        description = self.work / "speed.toml"
        description.write_text((IMPORT / "room-log.toml").read_text().replace(
            '[propulsion]         # or [speed], in map units per second\ncolumn = "thrust"',
            '[speed]\ncolumn = "speed_mps"'))
        done = self.tavorin_import(table, description, "--observer", ROOM / "observer.txt")
        self.assertEqual(done.returncode, 0, done.stderr)
        shutil.copy(ROOM / "truth.txt", self.work / "mission")
        self.replay(self.work / "mission", "run")
        evaluated = run(TOOLS / "tavorin-evaluate", self.work / "mission", "--log",
                        self.work / "run" / "info.txt")
        self.assertEqual(evaluated.returncode, 0, evaluated.stdout + evaluated.stderr)
        self.assertIn("490 of 490", evaluated.stdout)

    def test_bad_rows_are_refused_naming_their_line(self):
        header = "t,b,r,h,w,p"
        good = ["0,0,1,0,0,0", "100,0,1,0,0,0", "200,0,1,0,0,0"]
        description = self.work / "d.toml"
        description.write_text(
            '[time]\ncolumn = "t"\nunit = "ms"\nmax_gap = 150\n[beam]\ncolumn = "b"\n'
            'unit = "rad"\n[range]\ncolumn = "r"\n[heading]\ncolumn = "h"\nunit = "deg"\n'
            '[turn_rate]\ncolumn = "w"\nunit = "rad/s"\n[propulsion]\ncolumn = "p"\n')
        cases = [
            ("150,0,1,0,0,0", "t.csv:5: t is 150 ms, before the previous row's 200 ms: the "
                              "time goes backwards"),
            ("200,0,1,0,0,0", "t.csv:5: t is 200 ms, as in the previous row: the time stands"),
            ("400,0,1,0,0,0", "t.csv:5: t is 400 ms, 200 ms after the previous row, more than "
                              "max_gap = 150 ms"),
            ("300,0,,0,0,0", "t.csv:5: r has no value"),
            ("300,0,1,NaN,0,0", "t.csv:5: h has no value"),
            ("300,0,1,north,0,0", "t.csv:5: h is 'north', not a finite number"),
            ("300,0,1,inf,0,0", "t.csv:5: h is 'inf', not a finite number"),
            ("300,0,1,0,0", "t.csv:5: holds 5 fields; the header names 6"),
            ('300,"0', "t.csv:5: unexpected end of data"),
        ]
        for bad, says in cases:
            with self.subTest(bad=bad):
                (self.work / "t.csv").write_text("\n".join([header] + good + [bad]) + "\n")
                done = self.tavorin_import(self.work / "t.csv", description, "--observer",
                                           ROOM / "observer.txt")
                self.assertEqual(done.returncode, 2)
                self.assertIn(says, done.stderr)
                self.assertFalse((self.work / "mission").exists())

    def test_bad_descriptions_are_refused_naming_what_they_lack(self):
        table = self.work / "t.csv"
        table.write_text("t,b,r,h,w,p\n0,0,1,0,0,0\n")
        full = ('[time]\ncolumn = "t"\nunit = "s"\n[beam]\ncolumn = "b"\nunit = "rad"\n'
                '[range]\ncolumn = "r"\n[heading]\ncolumn = "h"\nunit = "rad"\n'
                '[turn_rate]\ncolumn = "w"\nunit = "rad/s"\n[propulsion]\ncolumn = "p"\n')
        cases = [
            (full.replace('[heading]\ncolumn = "h"\nunit = "rad"\n', ""), "lacks [heading]"),
            (full + "[speed]\nvalue = 1\n", "give either [propulsion] or [speed]"),
            (full + "[wind]\nvalue = 1\n", "unknown table [wind]"),
            (full.replace('unit = "s"', 'unit = "min"'), "unit is one of s, ms, us, ns"),
            (full.replace('column = "b"\nunit = "rad"', 'column = "b"'), "[beam]: needs its unit"),
            (full.replace('column = "r"', 'column = "r"\nunit = "m"'), "[range]: takes no unit"),
            (full.replace('column = "w"', 'column = "yaw"'),
             "t.csv:1: the column 'yaw' of [turn_rate] is named nowhere"),
            (full.replace('column = "p"', 'column = "p"\nvalue = 3'), "give either column"),
            (full.replace('column = "p"', 'colum = "p"'), "unknown key 'colum'"),
            (full + "[extra\n", "d.toml: "),
        ]
        for text, says in cases:
            with self.subTest(says=says):
                (self.work / "d.toml").write_text(text)
                done = self.tavorin_import(table, self.work / "d.toml", "--observer",
                                           ROOM / "observer.txt")
                self.assertEqual(done.returncode, 2)
                self.assertIn(says, done.stderr)
                self.assertFalse((self.work / "mission").exists())
        # The settings come from an observer.txt or from options, checked by tavorin-map.
        (self.work / "d.toml").write_text(full)
        for options, says in [([], "give --observer FILE"),
                              (["--map", IMPORT / "room.dxf"], "missing: window_size"),
                              (["--observer", ROOM / "observer.txt", "--set", "window_size=0"],
                               "window_size")]:
            with self.subTest(options=options):
                done = self.tavorin_import(table, self.work / "d.toml", *options)
                self.assertEqual(done.returncode, 2)
                self.assertIn(says, done.stderr)


if __name__ == "__main__":
    unittest.main()
