// Smoothing on short hand-made replays whose segments are shorter than the window, so that
// the passes between neighbours show alone: what a later box tells an earlier one, what an
// earlier tells a later, and where nothing crosses.
#include "observer/smoothing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/boxes.h"

namespace {
// A vehicle at rest (no speed, no turn) sampled once a unit of time, drifting by at most 0.1
// in x and y and 0.01 in heading a sample; the window of 10 is longer than any replay here.
observer_settings resting() {
  observer_settings s;
  s.window_size = 10;
  s.outlier_count = 1;
  s.x_noise = s.y_noise = 0.1;
  s.heading_noise = 0.01;
  return s;
}

localised_step step(const box& localised, bool reset = false) {
  localised_step k;
  k.localised = localised;
  k.dt = 1;
  k.reset = reset;
  return k;
}

const box wide = pose_box(interval(0, 10), interval(0, 10), interval(0, 1));
const box narrow = pose_box(interval(4, 5), interval(6, 7), interval(0.5, 0.6));
// narrow widened by one sample's drift.
const box narrow_drifted = pose_box(interval(3.9, 5.1), interval(5.9, 7.1), interval(0.49, 0.61));

struct smoothing_case {
  const char* name;
  std::vector<localised_step> steps;
  std::vector<box> expected;
};

TEST(Smoothing, NeighboursNarrowEachOtherWithinASegmentOnly) {
  const box elsewhere = pose_box(interval(8, 9), interval(1, 2), interval(0, 1));
  const smoothing_case cases[] = {
      {"a later box narrows an earlier one", {step(wide), step(narrow)}, {narrow_drifted, narrow}},
      {"an earlier box narrows a later one", {step(narrow), step(wide)}, {narrow, narrow_drifted}},
      {"and on to the next but one",
       {step(narrow), step(wide), step(wide)},
       {narrow, narrow_drifted,
        pose_box(interval(3.8, 5.2), interval(5.8, 7.2), interval(0.48, 0.62))}},
      {"nothing crosses a restart", {step(wide), step(narrow, true)}, {wide, narrow}},
      {"nor back from after it", {step(narrow), step(wide, true)}, {narrow, wide}},
      {"a neighbour that misses the box altogether leaves it as it was",
       {step(narrow), step(elsewhere)},
       {narrow, elsewhere}},
  };
  for (const smoothing_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool guaranteed : {false, true}) {
      const std::vector<box> smoothed = smooth(c.steps, resting(), observer_map(), guaranteed);
      ASSERT_EQ(smoothed.size(), c.expected.size());
      for (std::size_t k = 0; k < smoothed.size(); ++k)
        for (int i = 1; i <= 3; ++i) {
          // Sums of drifts round; outward, only away from the box.
          EXPECT_NEAR(smoothed[k][i].inf, c.expected[k][i].inf, 1e-12)
              << "step " << k << " coordinate " << i;
          EXPECT_NEAR(smoothed[k][i].sup, c.expected[k][i].sup, 1e-12)
              << "step " << k << " coordinate " << i;
          if (guaranteed) {
            EXPECT_LE(smoothed[k][i].inf, c.expected[k][i].inf);
            EXPECT_GE(smoothed[k][i].sup, c.expected[k][i].sup);
          }
        }
    }
  }
}

// The motion moves the carried box: a vehicle running at speed 1 along x for a unit of time.
TEST(Smoothing, ALaterBoxIsCarriedBackThroughTheMotion) {
  localised_step first = step(wide);
  first.speed = 1;
  const std::vector<box> smoothed =
      smooth({first, step(pose_box(interval(5, 6), interval(6, 7), interval(0, 0)))}, resting(),
             observer_map(), false);
  EXPECT_NEAR(smoothed[0][1].inf, 5 - 0.1 - 1, 1e-12);
  EXPECT_NEAR(smoothed[0][1].sup, 6 + 0.1 - std::cos(0.01), 1e-12);
  EXPECT_NEAR(smoothed[0][3].sup, 0.01, 1e-12);
}
}  // namespace
