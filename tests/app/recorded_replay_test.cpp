// Drawing recorded and painted at the end gives the pictures of drawing straight onto the
// QImage panes: for random drawings around clears of every kind, and for whole missions,
// among them one whose estimate is lost before its last step.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/qimage_panes.h"
#include "mission_copy.h"
#include "plot/recorded_canvas.h"
#include "support/golden_outputs.h"
#include "support/random_seed.h"
#include "support/statuses.h"

namespace {
constexpr int pane_w = 40, pane_h = 30;

// One random drawing onto any canvas: shapes in every setting, and now and then something
// that may or may not cover the whole pane: the pane exactly, one pixel short on a side, a
// clear brush, a wide pen, corners reversed or far beyond the edges.
void random_drawing(std::mt19937_64 rng, canvas& c) {
  const colour colours[] = {clBlack, clRed, clBlue, clGreen, clWhite};
  const auto any = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  for (int k = 0; k < 80; ++k) {
    const int a = any(-10, 50), b = any(-10, 40), x = any(-10, 50), y = any(-10, 40);
    switch (any(0, 8)) {
      case 0:
        c.set_pen_colour(colours[any(0, 4)]);
        break;
      case 1:
        c.set_brush_colour(colours[any(0, 4)]);
        break;
      case 2:
        c.set_pen_width(any(1, 3));
        break;
      case 3:
        c.set_pen_style(any(0, 1) ? 5 : psSolid);
        break;
      case 4:
        c.set_brush_style(any(0, 3) == 0 ? 1 : bsSolid);
        break;
      case 5:
        c.rectangle(a, b, x, y);
        break;
      case 6:
        c.ellipse(a, b, x, y);
        break;
      case 7:
        c.move_to(a, b);
        c.line_to(x, y);
        break;
      case 8: {
        const int grow = any(-1, 1) * any(1, 20);
        const int side = any(0, 3);
        const int l = side == 0 ? -grow : std::min(0, -grow);
        const int t = side == 1 ? -grow : std::min(0, -grow);
        const int r = pane_w + (side == 2 ? grow : std::max(0, grow));
        const int bt = pane_h + (side == 3 ? grow : std::max(0, grow));
        if (any(0, 1))
          c.rectangle(l, t, r, bt);
        else
          c.rectangle(r, bt, l, t);
        break;
      }
    }
  }
}

TEST(RecordedReplay, PaintsTheSamePixelsAsDrawingStraightOnAroundClears) {
  std::mt19937_64 rng = test_rng();
  int forgot = 0;
  for (int run = 0; run < 300; ++run) {
    const std::mt19937_64 drawing_rng(rng());
    qimage_canvas direct(pane_w, pane_h);
    random_drawing(drawing_rng, direct);
    recorded_canvas recorded(pane_w, pane_h);
    random_drawing(drawing_rng, recorded);
    forgot += recorded.covers() > 0;
    qimage_canvas replayed(pane_w, pane_h);
    recorded.replay(replayed);
    ASSERT_EQ(replayed.image(), direct.image()) << "run " << run;
  }
  EXPECT_GT(forgot, 30) << "too few drawings were cleared to show anything";
}

// The nine bitmaps of a run drawn live onto QImage panes and those of the recorded run
// without a window, byte for byte; returns the log.
std::string expect_same_pictures(const fs::path& input) {
  temp_folder live("-live"), recorded("-recorded");
  run_record o;
  o.input_folder = input;
  silent_status status;
  o.output_folder = live.path();
  const pane_set panes = make_panes();
  replay(o, refs_of(panes), status);
  o.output_folder = recorded.path();
  qimage_source qt_panes;
  run_headless(o, status, qt_panes);
  EXPECT_EQ(read_file(recorded / "info.txt"), read_file(live / "info.txt"));
  for (const pane_layout& p : pane_layouts)
    EXPECT_TRUE(read_file(recorded / p.file) == read_file(live / p.file)) << p.file;
  return read_file(recorded / "info.txt");
}

TEST(RecordedReplay, AMissionGivesThePicturesOfDrawingStraightOn) {
  expect_same_pictures(reference_mission("tiny-1"));
  // Map circles, drawn with a wide pen.
  for (const golden_mission& g : golden_missions)
    if (std::string(g.name) == "pillars") expect_same_pictures(golden_input(g));
}

TEST(RecordedReplay, AMissionLostEarlyGivesThePicturesOfDrawingStraightOn) {
  // A range of 40 at sample 8 loses the estimate at the sixth of twelve dynamic steps, once
  // the panes wiped at every step are no longer drawn: they must be drawn once more.
  temp_folder in;
  copy_mission("tiny-1", in.path());
  std::vector<std::string> rows = lines_of(read_file(in / "data.txt"));
  ASSERT_GT(rows.size(), 10u);
  std::istringstream fields(rows[10]);  // two comment lines, then sample 8
  std::string time, depth, beam;
  fields >> time >> depth >> beam;
  std::string range, rest;
  fields >> range;
  std::getline(fields, rest);
  rows[10] = time + " " + depth + " " + beam + " 40.0" + rest;
  std::string data;
  for (const std::string& row : rows) data += row + "\n";
  write_file(in / "data.txt", data);

  const std::string log = expect_same_pictures(in.path());
  EXPECT_EQ(log.substr(log.size() - 12), "\nNo solution");
  EXPECT_EQ(log.find("i=9"), std::string::npos) << "lost later than meant";
}
}  // namespace
