#!/usr/bin/python3
"""tavorin-plot: the readers pair each box with the truth it should hold, and a run folder
gives a PNG and an SVG. Run by ctest with the built module's folder as argument."""
import os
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


if __name__ == "__main__":
    unittest.main()
