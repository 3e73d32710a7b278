// What the nine panes are asked to draw while the observer localises: the first samples of
// the tiny reference mission stepped onto recording canvases, every call of every pane
// compared with a kept listing. The listing was written by the drawing code whose bitmaps
// are the kept outputs; after a change of the drawing that is meant, scripts/update-golden.sh
// rewrites it (say so in the commit).
#include "plot/pane_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/files.h"
#include "support/pane_listing.h"
#include "support/recording_canvas.h"

namespace {

TEST(PaneDrawing, StepsDrawWhatTheKeptListingHolds) {
  const tiny_mission_drawing drawn = draw_tiny_mission();
  ASSERT_EQ(drawn.trail_poses, 3u) << "every full window should localise";

  const std::filesystem::path kept = kept_pane_listing();
  const std::string expected = read_file(kept);
  ASSERT_FALSE(expected.empty()) << kept << " is missing";
  const auto got = lines_of(drawn.listing), want = lines_of(expected);
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1 << " of " << kept;
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(drawn.listing == expected) << "the lines agree but not the line ends";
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
