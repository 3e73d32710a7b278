#!/usr/bin/python3
"""tavorin-plot: the readers pair each box with the truth it should hold, and a run folder
gives a PNG and an SVG. Run by ctest with the built module's folder as argument."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1))
import tavorin_plot  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
POOL = os.path.join(SOURCE, "examples", "pool")
POOL_LOG = os.path.join(SOURCE, "tests", "data", "golden", "pool", "info.txt")
SWEEP_TABLE = os.path.join(SOURCE, "examples", "sweep", "window-sizes-results.csv")


class PlotTest(unittest.TestCase):
    def test_a_log_read_back_holds_the_truth_in_every_box(self):
        observer, steps, truth = tavorin_plot.load_run(POOL, log=POOL_LOG)
        self.assertEqual(len(steps), 427)
        self.assertEqual([s["data_row"] for s in steps[8:11]], [8, 10, 11])
        self.assertEqual(steps[10]["time"], truth[11][0])
        self.assertTrue(all(tavorin_plot.holds(s, truth[s["data_row"]]) for s in steps))
        self.assertEqual(len(observer["segments"]), 4)
        self.assertEqual(tavorin_plot.map_limits(observer), ((-0.45, 9.45), (-0.45, 5.45)))

    def test_the_table_reads_as_the_log_does(self):
        _, steps, _ = tavorin_plot.load_run(POOL, log=POOL_LOG)
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "estimates.csv")
            with open(table, "w") as f:
                f.write("step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,"
                        "heading_inf,heading_sup,lost\n")
                for s in steps[9:11]:
                    f.write(f"{s['step']},{'dynamic' if s['dynamic'] else 'static'},"
                            f"{s['localised_row']},{s['data_row']},{s['time']!r},"
                            + ",".join(f"{s[c][0]!r},{s[c][1]!r}" for c in ("x", "y", "heading"))
                            + ",0\n")
            self.assertEqual(tavorin_plot.read_table(table), steps[9:11])

    def test_a_run_folder_gives_a_png_and_an_svg(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "pictures", "pool")
            code = tavorin_plot.main(["run", POOL, "--log", POOL_LOG, "-o", out])
            self.assertEqual(code, 0)
            with open(out + ".png", "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            with open(out + ".svg") as f:
                svg = f.read()
            self.assertIn("<svg", svg)
            self.assertIn("Mission pool", svg)

    def test_the_pictures_are_put_in_place_as_a_replay_puts_its_files(self):
        import tavorin_staged_output as staged

        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(os.fsencode(root), b"run\xff")
            os.mkdir(folder)
            victim = os.path.join(root, "victim")
            with open(victim, "w") as f:
                f.write("not to be touched")
            os.symlink(victim, os.path.join(folder, b"plot.svg"))
            # What a writer killed in its commit left: a record naming a file still to move.
            dead = os.fork()
            if dead == 0:
                os._exit(0)
            os.waitpid(dead, 0)
            left = os.path.join(folder, f".tavorin-run-{dead}-AbC123".encode())
            os.makedirs(os.path.join(left, b"new"))
            with open(os.path.join(left, b"new", b"extra.txt"), "w") as f:
                f.write("the killed writer's")
            with open(os.path.join(left, b"commit"), "wb") as f:
                f.write(b"tavorin-commit 1\n-extra.txt\0")

            out = os.path.join(folder, b"plot")
            args = ["run", POOL, "--log", POOL_LOG, "-o", os.fsdecode(out)]
            self.assertEqual(tavorin_plot.main(args), 0)
            with open(victim) as f:
                self.assertEqual(f.read(), "not to be touched")
            self.assertFalse(os.path.islink(os.path.join(folder, b"plot.svg")))
            with open(os.path.join(folder, b"extra.txt")) as f:
                self.assertEqual(f.read(), "the killed writer's")
            self.assertEqual(sorted(os.listdir(folder)), [b"extra.txt", b"plot.png", b"plot.svg"])

            # A folder that another run holds is refused, and nothing is written there.
            lock = staged.lock_folder(folder)
            try:
                os.unlink(os.path.join(folder, b"plot.png"))
                self.assertEqual(tavorin_plot.main(args), 2)
                self.assertEqual(sorted(os.listdir(folder)), [b"extra.txt", b"plot.svg"])
            finally:
                os.close(lock)

    def test_a_smoothed_table_is_drawn_beside_the_estimates_and_must_match_them(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "smoothed.csv")
            header = ("step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,"
                      "heading_inf,heading_sup,lost\n")
            _, steps, _ = tavorin_plot.load_run(POOL, log=POOL_LOG)
            with open(table, "w") as f:
                f.write(header)
                for s in steps:
                    f.write(f"{s['step']},{'dynamic' if s['dynamic'] else 'static'},"
                            f"{s['localised_row']},{s['data_row']},{s['time']!r},"
                            + ",".join(f"{s[c][0]!r},{s[c][1]!r}" for c in ("x", "y", "heading"))
                            + ",0\n")
            out = os.path.join(folder, "pool")
            code = tavorin_plot.main(["run", POOL, "--log", POOL_LOG, "--smoothed", table,
                                      "-o", out])
            self.assertEqual(code, 0)
            with open(out + ".svg") as f:
                svg = f.read()
            self.assertIn("smoothed x", svg)
            self.assertIn("(427 of 427 smoothed)", svg)
            with open(table, "w") as f:
                f.write(header)
            code = tavorin_plot.main(["run", POOL, "--log", POOL_LOG, "--smoothed", table,
                                      "-o", out])
            self.assertEqual(code, 2)

    def test_bad_input_names_the_file_and_line(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "observer.txt"), "w") as f:
                f.write("10\n1\n40\n6\n0 9 zero 5\n")
            with self.assertRaisesRegex(tavorin_plot.InputError, r"observer.txt:5: expected x_min"):
                tavorin_plot.read_observer(os.path.join(folder, "observer.txt"))

    def test_a_sweep_table_gives_its_plot_and_a_setting_must_be_one_of_its_own(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "sweep")
            code = tavorin_plot.main(["sweep", SWEEP_TABLE, "-o", out, "--width", "heading"])
            self.assertEqual(code, 0)
            with open(out + ".svg") as f:
                svg = f.read()
            self.assertIn("median width of heading (rad)", svg)
            self.assertIn("pillars (30 runs)", svg)
            code = tavorin_plot.main(["sweep", SWEEP_TABLE, "-o", out, "--x", "range_error"])
            self.assertEqual(code, 2)
            code = tavorin_plot.main(["sweep", POOL_LOG, "-o", out])
            self.assertEqual(code, 2)

    def test_a_table_that_says_what_each_step_did_is_read_with_it(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "estimates.csv")
            with open(table, "w") as f:
                f.write("step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,"
                        "heading_inf,heading_sup,lost,paved,splits,budget,contractions,pieces,"
                        "outliers,reset\n0,static,0,0,0,0,9,0,5,-1,1,0,0,0,0,0,0,,0\n"
                        "1,dynamic,9,10,1.3,1,2,1,2,0,0.1,0,1,7,6,15,8,3;9,0\n")
            steps = tavorin_plot.read_table(table)
            self.assertEqual(steps[1]["outliers"], [3, 9])
            self.assertEqual((steps[1]["splits"], steps[1]["budget"], steps[1]["pieces"]),
                             (7, 6, 8))
            self.assertFalse(steps[0]["paved"])
            self.assertNotIn("wall_time_s", steps[1])
            paving = os.path.join(folder, "paving.csv")
            with open(paving, "w") as f:
                f.write("step,piece,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup\n"
                        "9,0,1,2,3,4,5,6\n9,1,1,2,3,4,5,7\n12,0,0,1,0,1,0,1\n")
            pieces = tavorin_plot.read_paving(paving)
            self.assertEqual(sorted(pieces), [9, 12])
            self.assertEqual(pieces[9][1], ((1, 2), (3, 4), (5, 7)))
            out = os.path.join(folder, "step9")
            self.assertEqual(tavorin_plot.main(["paving", paving, "--step", "9", "--mission", POOL,
                                                "-o", out]), 0)
            with open(out + ".svg") as f:
                self.assertIn("Step 9: 2 kept pieces, hull x [1, 2]", f.read())
            self.assertEqual(tavorin_plot.main(["paving", paving, "--step", "10", "-o", out]), 2)
            with open(paving, "a") as f:
                f.write("12,5,0,1,0,1,0,1\n")
            with self.assertRaisesRegex(tavorin_plot.InputError, r"paving.csv:5: expected"):
                tavorin_plot.read_paving(paving)

    def test_runs_are_compared_in_one_figure_with_a_legend_and_a_cross_per_miss(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, shift in (("kept", 0), ("shifted", 1)):
                os.makedirs(os.path.join(folder, name))
                with open(POOL_LOG, encoding="latin-1") as f:
                    lines = f.readlines()
                if shift:
                    # The box of sample 200 moved one to the right, away from the truth.
                    k = next(i for i, l in enumerate(lines) if l.startswith("i=200xhat="))
                    lines[k] = "i=200xhat=[9, 9.5] ," + lines[k].split(",", 2)[2]
                with open(os.path.join(folder, name, "info.txt"), "w", encoding="latin-1") as f:
                    f.writelines(lines)
            runs = [os.path.join(folder, "kept"), os.path.join(folder, "shifted")]
            for command in ("consistency", "compare"):
                out = os.path.join(folder, command)
                code = tavorin_plot.main([command, *runs, "--mission", POOL, "--label", "as run",
                                          "--label", "one box off", "-o", out])
                self.assertEqual(code, 0)
                with open(out + ".svg") as f:
                    svg = f.read()
                self.assertIn("as run: the truth in 418 of 418", svg)
                self.assertIn("one box off: the truth in 417 of 418", svg)
                self.assertIn("one box off: truth outside", svg)
            code = tavorin_plot.main(["compare", *runs, "--mission", POOL, "--label", "one"])
            self.assertEqual(code, 2)
            # A mission without its truth has nothing to compare with.
            untrue = os.path.join(folder, "untrue")
            os.makedirs(untrue)
            for name in ("observer.txt", "data.txt"):
                shutil.copy(os.path.join(POOL, name), untrue)
            code = tavorin_plot.main(["consistency", runs[0], "--mission", untrue])
            self.assertEqual(code, 2)

    def test_a_sweep_of_two_settings_draws_a_line_per_value_of_the_other(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "results.csv")
            with open(SWEEP_TABLE) as f:
                rows = f.read().splitlines()
            # The same runs once more with another range error, and wider boxes.
            header = rows[0].replace("window_size,", "window_size,range_error,")
            doubled = [header]
            for error, scale in (("0.1", 1), ("0.2", 2)):
                for row in rows[1:]:
                    fields = row.split(",")
                    fields[3:4] = [fields[3], error]
                    fields[12] = repr(float(fields[12]) * scale)
                    doubled.append(",".join(fields))
            with open(table, "w") as f:
                f.write("\n".join(doubled) + "\n")
            out = os.path.join(folder, "sweep")
            code = tavorin_plot.main(["sweep", table, "--x", "window_size", "-o", out])
            self.assertEqual(code, 0)
            with open(out + ".svg") as f:
                svg = f.read()
            self.assertIn("range_error=0.1", svg)
            self.assertIn("range_error=0.2", svg)
            self.assertIn("at one value of range_error", svg)


if __name__ == "__main__":
    unittest.main()
