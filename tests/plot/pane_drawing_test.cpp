// What the nine panes are asked to draw while the observer localises: the first samples of
// the tiny reference mission stepped onto recording canvases, every call of every pane
// compared with a kept listing. The listing was written by the drawing code whose bitmaps
// are the kept outputs; after a change of the drawing that is meant, rewrite it by running
// this test with TAVORIN_REWRITE_LISTINGS=1 and say so in the commit.
#include "plot/pane_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "plot/frames.h"
#include "support/files.h"
#include "support/recording_canvas.h"

namespace {

// The first rows of tiny-1's data.txt: time, beam, range, heading reading, turn rate,
// propulsion.
struct sample_row {
  double time, beam, range, heading, turn_rate, propulsion;
};
constexpr std::array<sample_row, 6> tiny_rows = {{
    {0.000, -2.0201632803965195, 1.9407, 0.69925, 0.0, 0.0},
    {0.135, -0.13520768824264362, 6.1622, 0.68488, 0.0, 0.0},
    {0.279, 1.8754116100548242, 3.9808, 0.67832, 0.0, 0.0},
    {0.423, -2.397154398827295, 2.1648, 0.70734, 0.0764, 3.6},
    {0.610, 0.213858162156221, 5.0774, 0.74312, 0.0594, 3.6},
    {0.782, 2.615431212900422, 3.1027, 0.74767, 0.0474, 3.6},
}};

struct recorded_panes {
  std::array<std::unique_ptr<recording_canvas>, pane_count> canvases;
  frame_set frames;

  recorded_panes() {
    for (int i = 0; i < pane_count; ++i) {
      const pane_layout& p = pane_layouts[i];
      canvases[i] = std::make_unique<recording_canvas>(p.width, p.height);
      frames[i] = pane_frame(i, *canvases[i]);
    }
  }

  std::string listing() const {
    std::ostringstream out;
    for (int i = 0; i < pane_count; ++i) {
      out << "# " << pane_layouts[i].file << "\n";
      for (const canvas_call& call : canvases[i]->calls) out << call << "\n";
    }
    return out.str();
  }
};

// Three still samples fill the window and localise; the next two move, at the speed the
// driver derives from the propulsion, and localise again, so that the trail holds three
// poses.
void step_tiny_mission(observer& obs, localisation_view& view) {
  obs.reset();
  double speed = 0;
  for (std::size_t k = 0; k + 1 < tiny_rows.size(); ++k) {
    const sample_row& r = tiny_rows[k];
    const double dt = tiny_rows[k + 1].time - r.time;
    if (static_cast<int>(k) < obs.settings.window_size) {
      obs.static_step(r.range, r.beam, r.heading, dt, view);
    } else {
      speed = speed + dt * 0.5 * ((0.5 / 6.0) * r.propulsion - speed);
      obs.dynamic_step(r.turn_rate, speed, r.range, r.beam, r.heading, dt, view);
    }
  }
}

observer tiny_observer() { return observer(reference_mission("tiny-1") / "observer.txt"); }

TEST(PaneDrawing, StepsDrawWhatTheKeptListingHolds) {
  observer obs = tiny_observer();
  recorded_panes panes;
  pane_drawing drawing(panes.frames);
  step_tiny_mission(obs, drawing);
  ASSERT_EQ(obs.trail_x.size(), 3u) << "every full window should localise";

  const std::string listing = panes.listing();
  const std::filesystem::path kept =
      std::filesystem::path(TAVORIN_TEST_DATA) / "golden" / "pane-drawing.txt";
  if (std::getenv("TAVORIN_REWRITE_LISTINGS")) write_file(kept, listing);
  const std::string expected = read_file(kept);
  ASSERT_FALSE(expected.empty()) << kept << " is missing";
  const auto got = lines_of(listing), want = lines_of(expected);
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1 << " of " << kept;
  EXPECT_EQ(got.size(), want.size());
}

// Panes that are not bound are skipped, and the ones that are get the same calls as when
// all nine are bound.
TEST(PaneDrawing, UnboundPanesAreLeftOut) {
  recorded_panes all;
  {
    observer obs = tiny_observer();
    pane_drawing drawing(all.frames);
    step_tiny_mission(obs, drawing);
  }
  recorded_panes some;
  for (pane_index unbound : {pane_sivia, pane_chenille, pane_x}) some.frames[unbound] = Repere();
  observer obs = tiny_observer();
  pane_drawing drawing(some.frames);
  step_tiny_mission(obs, drawing);
  for (int i = 0; i < pane_count; ++i) {
    const bool bound = some.frames[i].image != nullptr;
    EXPECT_EQ(some.canvases[i]->calls.empty(), !bound || all.canvases[i]->calls.empty())
        << pane_layouts[i].file;
    if (bound) {
      EXPECT_EQ(some.canvases[i]->calls, all.canvases[i]->calls) << pane_layouts[i].file;
    }
  }
}

// Drawing never changes the estimate: the same steps without a view end in the same state
// and trail.
TEST(PaneDrawing, LeavesTheEstimateAsItIs) {
  observer drawn = tiny_observer(), plain = tiny_observer();
  recorded_panes panes;
  pane_drawing drawing(panes.frames);
  step_tiny_mission(drawn, drawing);
  step_tiny_mission(plain, no_localisation_view());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(drawn.state[i].inf, plain.state[i].inf);
    EXPECT_EQ(drawn.state[i].sup, plain.state[i].sup);
  }
  EXPECT_EQ(drawn.trail_x, plain.trail_x);
  EXPECT_EQ(drawn.trail_range, plain.trail_range);
}

}  // namespace
