// The motion model in both directions and the contractor of a pose box against the
// range readings of the sliding window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interval/functions.h"
#include "observer/estimator.h"
#include "observer/observer.h"
#include "support/boxes.h"
#include "support/observers.h"

namespace {
// The square room [0, 4] x [0, 4] with its walls listed counter-clockwise.
// Only the window's length and its outliers matter to the contractor.
observer square_room_observer(int window_size, int outlier_count) {
  observer_settings s;
  s.window_size = window_size;
  s.outlier_count = outlier_count;
  return observer(s, room_map(4, 4));
}

struct sample {
  double dt, turn_rate, speed, beam;
  interval range;
};

void add_sample(observer& o, const sample& s) {
  o.window_dt.push_back(s.dt);
  o.window_turn_rate.push_back(s.turn_rate);
  o.window_speed.push_back(s.speed);
  o.window_beam.push_back(s.beam);
  o.window_range.push_back(s.range);
}

// Readings of a vehicle held still at (1, 1) with heading 0: 3 to the east wall, 3 to
// the north wall, 1 to the west wall, each +-0.05.
const sample still_east{0.1, 0, 0, 0, {2.95, 3.05}};
const sample still_north{0.1, 0, 0, PI / 2, {2.95, 3.05}};
const sample still_west{0.1, 0, 0, PI, {0.95, 1.05}};
// No pose in the room sees a wall 20 away.
const sample impossible{0.1, 0, 0, PI / 2, {19.95, 20.05}};

const box around_truth = pose_box({0.5, 1.5}, {0.5, 1.5}, {-0.01, 0.01});

box contracted(const observer& o, box X) {
  o.contract(X);
  return X;
}

TEST(PredictForward, MovesAlongTheEarlierHeading) {
  struct motion_case {
    const char* name;
    box from;
    double turn_rate, speed, dt;
    box to;
  };
  const motion_case cases[] = {
      {"straight ahead while turning", pose_box({0, 0}, {0, 0}, {0, 0}), 0.2, 1, 0.5,
       pose_box({0.5, 0.5}, {0, 0}, {0.1, 0.1})},
      {"standing still", pose_box({1, 2}, {3, 4}, {-1, 1}), 0, 0, 0.5,
       pose_box({1, 2}, {3, 4}, {-1, 1})},
      {"backwards along theta = pi", pose_box({1, 2}, {0, 0}, {PI, PI}), 0, -2, 0.25,
       pose_box({1.5, 2.5}, {0, 0}, {PI, PI})},
      {"a box moves as a box", pose_box({1, 2}, {3, 4}, {0, 0}), -1, 2, 1,
       pose_box({3, 4}, {3, 4}, {-1, -1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box to(3);
    estimator<rounding::nearest>::predict_forward(c.from[1], c.from[2], c.from[3], c.turn_rate,
                                                  c.speed, c.dt, to[1], to[2], to[3]);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(to[i].inf, c.to[i].inf, 1e-15) << "coordinate " << i;
      EXPECT_NEAR(to[i].sup, c.to[i].sup, 1e-15) << "coordinate " << i;
    }
  }
}

TEST(PredictBackward, UndoesTheForwardStep) {
  interval x, y, theta;
  estimator<rounding::nearest>::predict_backward(interval(0.5), interval(0), interval(0.1), 0.2, 1,
                                                 0.5, x, y, theta);
  // The earlier heading is 0.1 - 0.1, so the step undone went along cos 0 = 1.
  EXPECT_EQ(x, interval(0, 0));
  EXPECT_EQ(y, interval(0, 0));
  EXPECT_EQ(theta, interval(0, 0));

  // For boxes the way back holds at least where the vehicle came from.
  const box starts[] = {pose_box({1, 2}, {3, 4}, {0.1, 0.3}), pose_box({-1, 1}, {0, 0}, {-3, 3}),
                        pose_box({2, 2}, {2, 2}, {1.5, 1.6})};
  for (const box& start : starts) {
    box ahead(3), back(3);
    estimator<rounding::nearest>::predict_forward(start[1], start[2], start[3], 0.4, 1.5, 0.5,
                                                  ahead[1], ahead[2], ahead[3]);
    estimator<rounding::nearest>::predict_backward(ahead[1], ahead[2], ahead[3], 0.4, 1.5, 0.5,
                                                   back[1], back[2], back[3]);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_LE(back[i].inf, start[i].inf + 1e-15) << "coordinate " << i;
      EXPECT_GE(back[i].sup, start[i].sup - 1e-15) << "coordinate " << i;
    }
  }
}

TEST(StateContractor, AWindowOfOneNarrowsByItsOnlyReading) {
  observer o = square_room_observer(1, 0);
  add_sample(o, still_east);
  const box X = contracted(o, around_truth);
  // The east wall at x = 4 lies 2.95 to 3.05 ahead along a heading within 0.01 of 0.
  EXPECT_NEAR(X[1].inf, 4 - 3.05, 1e-12);
  EXPECT_NEAR(X[1].sup, 4 - 2.95 * std::cos(0.01), 1e-12);
  EXPECT_EQ(X[2], around_truth[2]);
  EXPECT_EQ(X[3], around_truth[3]);
}

TEST(StateContractor, NarrowsTheHeadingThroughTheBeamDirection) {
  // From about (1, 2) the east wall is 2.9 to 3.1 away only for beam directions within
  // acos(2.95 / 3.1) ~ 0.31 of the x axis, whatever the beam's angle to the heading.
  for (double beam : {0.0, HALF_PI, -2.5}) {
    SCOPED_TRACE("beam " + std::to_string(beam));
    observer o = square_room_observer(1, 0);
    add_sample(o, {0.1, 0, 0, beam, {2.9, 3.1}});
    const box X = contracted(o, pose_box({0.95, 1.05}, {1.9, 2.1}, {-beam - 0.6, -beam + 0.6}));
    ASSERT_FALSE(X.is_empty());
    EXPECT_GT(X[3].inf, -beam - 0.35);
    EXPECT_LT(X[3].sup, -beam + 0.35);
    EXPECT_LE(X[3].inf, -beam);
    EXPECT_GE(X[3].sup, -beam);
  }
}

TEST(StateContractor, AStaticWindowIntersectsTheNarrowingsOfItsReadings) {
  observer o = square_room_observer(3, 0);
  box expected = around_truth;
  for (const sample& s : {still_east, still_north, still_west}) {
    add_sample(o, s);
    observer single = square_room_observer(1, 0);
    add_sample(single, s);
    const box alone = contracted(single, around_truth);
    for (int i = 1; i <= 3; ++i) expected[i] = Inter(expected[i], alone[i]);
  }
  const box X = contracted(o, around_truth);
  EXPECT_SAME_BOX(X, expected);
  // Each wall pins one coordinate: x by the east and west walls, y by the north wall.
  EXPECT_LT(X[1].sup - X[1].inf, 0.11);
  EXPECT_LT(X[2].sup - X[2].inf, 0.11);
}

TEST(StateContractor, OutliersUpToTheCountAreTolerated) {
  observer consistent = square_room_observer(3, 0);
  for (const sample& s : {still_east, still_north, still_west}) add_sample(consistent, s);
  const box expected = contracted(consistent, around_truth);
  ASSERT_FALSE(expected.is_empty());

  for (int outliers : {0, 1, 2}) {
    SCOPED_TRACE("outlier_count " + std::to_string(outliers));
    observer o = square_room_observer(4, outliers);
    for (const sample& s : {still_east, impossible, still_north, still_west}) add_sample(o, s);
    const box X = contracted(o, around_truth);
    if (outliers == 0) {
      EXPECT_TRUE(X.is_empty());
    } else if (outliers == 1) {
      EXPECT_SAME_BOX(X, expected);
    } else {
      // Two of the three consistent readings are enough: the box can only be wider.
      for (int i = 1; i <= 3; ++i) {
        EXPECT_LE(X[i].inf, expected[i].inf);
        EXPECT_GE(X[i].sup, expected[i].sup);
      }
    }
  }
}

TEST(StateContractor, EmptyOrUnexplainableBoxesEndEmpty) {
  observer o = square_room_observer(3, 1);
  for (const sample& s : {still_east, still_north, still_west}) add_sample(o, s);
  {
    SCOPED_TRACE("an empty box stays as it is");
    box empty_coordinate = around_truth;
    empty_coordinate[2] = interval();
    for (const box& X : {box(3), empty_coordinate}) {
      EXPECT_SAME_BOX(contracted(o, X), X);
    }
  }
  {
    SCOPED_TRACE("no reading fits a pose in the far corner heading north-east");
    const box X = contracted(o, pose_box({3, 3.5}, {3, 3.5}, {0.7, 0.9}));
    EXPECT_TRUE(X.is_empty());
  }
}

TEST(StateContractor, CarriesOlderReadingsThroughTheMotion) {
  // The vehicle drives east along y = 1 from x = 1 to x = 2 in two steps. Only the oldest
  // reading (west wall 1 away) fixes x, so the newest x comes from it moved by 1.
  observer o = square_room_observer(3, 0);
  add_sample(o, {0.5, 0, 1, PI, {0.95, 1.05}});
  add_sample(o, {0.5, 0, 1, PI / 2, {2.95, 3.05}});
  add_sample(o, {0.5, 0, 1, PI / 2, {2.95, 3.05}});
  const box X = contracted(o, pose_box({0.5, 3.5}, {0.5, 1.5}, {-0.01, 0.01}));
  ASSERT_FALSE(X.is_empty());
  EXPECT_LE(X[1].inf, 2);
  EXPECT_GE(X[1].sup, 2);
  EXPECT_GT(X[1].inf, 1.9);
  EXPECT_LT(X[1].sup, 2.1);
  EXPECT_LT(X[2].sup - X[2].inf, 0.11);
}
}  // namespace
