// The localisation step: heading and area constraints, the sliding window, the paving
// once the window is full, the restart on an empty paving, the trail and the prediction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "interval/functions.h"
#include "observer/map_contractors.h"
#include "observer/observer.h"
#include "sets/paving.h"
#include "support/boxes.h"
#include "support/observers.h"
#include "support/random_seed.h"
#include "support/recording_views.h"

namespace {
// The 8 by 6 room with its pillar and the settings of a small mission, ready to step.
observer room_observer(int window_size, int outlier_count = 0) {
  return ready_observer(room_settings(window_size, outlier_count), pillar_room_map());
}

struct pose {
  double x, y, heading;
};

bool holds(const box& b, const pose& p, double tolerance = 1e-9) {
  if (b.is_empty()) return false;
  const double v[3] = {p.x, p.y, p.heading};
  for (int i = 0; i < 3; ++i) {
    if (!(b[i + 1].inf - tolerance <= v[i] && v[i] <= b[i + 1].sup + tolerance)) return false;
  }
  return true;
}

// The exact range and heading reading a vehicle at p would give along beam.
double range_seen(const observer& o, const pose& p, double beam) {
  return expected_range(p.x, p.y, p.heading + beam, o.map);
}
double heading_read(const observer& o, const pose& p) {
  return p.heading + o.settings.heading_offset;
}

// Beams that see the walls from the vehicle of the tests below, turning round it.
const double beams[] = {-2.0, -0.2, 1.9, 3.0, 0.8, -1.1};
const pose still_pose{2.5, 2, 0.4};

void static_sample(observer& o, int k, double dt = 0.125,
                   localisation_view& view = no_localisation_view()) {
  const double beam = beams[k % 6];
  o.static_step(range_seen(o, still_pose, beam), beam, heading_read(o, still_pose), dt, view);
}

const std::vector<std::string> full_step = {"sample", "estimate", "trail", "window", "end"};

// What the paving gives for the next step of o: a copy with a window too long to fill
// runs the same narrowing and recording and stops before the paving, which is then
// run on that copy's state.
box paving_of_next_step(const observer& o, double turn_rate, double speed, double range,
                        double beam, double heading, double dt, int budget) {
  const int window_size = o.settings.window_size;
  observer before_paving = o;
  before_paving.settings.window_size = window_size + 1000;
  before_paving.localise(turn_rate, speed, range, beam, heading, dt, budget);
  before_paving.settings.window_size = window_size;
  while (static_cast<int>(before_paving.window_dt.size()) > window_size) {
    before_paving.window_dt.erase(before_paving.window_dt.begin());
    before_paving.window_turn_rate.erase(before_paving.window_turn_rate.begin());
    before_paving.window_speed.erase(before_paving.window_speed.begin());
    before_paving.window_range.erase(before_paving.window_range.begin());
    before_paving.window_beam.erase(before_paving.window_beam.begin());
  }
  return Sivia(before_paving, before_paving.state, budget);
}

TEST(Localisation, TheFillingPhaseNarrowsByHeadingOnlyAndThenPaves) {
  observer o = room_observer(3);
  const observer_settings& s = o.settings;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("call " + std::to_string(k + 1));
    recording_localisation_view view;
    static_sample(o, k, 0.125, view);
    EXPECT_EQ(o.window_dt.size(), static_cast<std::size_t>(k + 1));
    EXPECT_EQ(o.window_range.size(), static_cast<std::size_t>(k + 1));
    // The area disk holds the whole initial box, so only the heading narrows.
    EXPECT_SAME_INTERVAL(o.state[1], o.initial_box[1]);
    EXPECT_SAME_INTERVAL(o.state[2], o.initial_box[2]);
    EXPECT_NEAR(o.state[3].inf, still_pose.heading - s.heading_error, 1e-3);
    EXPECT_NEAR(o.state[3].sup, still_pose.heading + s.heading_error, 1e-3);
    EXPECT_TRUE(o.trail_x.empty());
    // A step short of a full window reports its sample and nothing more.
    EXPECT_EQ(view.kinds(), std::vector<std::string>{"sample"});
    EXPECT_SAME_BOX(view.reports[0].state,
                    make_box({interval(range_seen(o, still_pose, beams[k]))}));
    EXPECT_TRUE(view.pieces.reports.empty());
  }
  recording_localisation_view view;
  static_sample(o, 2, 0.125, view);
  EXPECT_EQ(o.window_dt.size(), 3u);
  EXPECT_EQ(o.trail_x.size(), 1u);
  EXPECT_TRUE(holds(o.state, still_pose));
  EXPECT_LT(o.state.max_width(), 1);

  EXPECT_EQ(view.kinds(), full_step);
  // The paving starts from the state narrowed by the heading and reports every piece.
  const std::vector<paving_report>& pieces = view.pieces.reports;
  ASSERT_GE(pieces.size(), 3u);
  EXPECT_EQ(pieces.front().kind, "started");
  EXPECT_SAME_INTERVAL(pieces.front().piece[1], o.initial_box[1]);
  EXPECT_NEAR(pieces.front().piece[3].inf, still_pose.heading - s.heading_error, 1e-3);
  EXPECT_GT(view.pieces.count("kept"), 0);
  ASSERT_EQ(pieces.back().kind, "result");
  // The estimate is the paving's hull, reported before the prediction widens it.
  const box& estimate = view.reports[1].state;
  EXPECT_SAME_BOX(estimate, pieces.back().piece);
  for (int i = 2; i < 5; ++i) EXPECT_SAME_BOX(view.reports[i].state, estimate);
  EXPECT_LT(o.state[3].inf, estimate[3].inf);
  EXPECT_GT(o.state[3].sup, estimate[3].sup);
}

TEST(Localisation, ThePositionIsNarrowedToTheAreaDiskAtEveryCall) {
  observer o = room_observer(5);
  o.settings.area_radius = 3;
  static_sample(o, 0);
  // The disk of radius 3 round (4, 3) spans x in [1, 7] and the whole height.
  EXPECT_SAME_INTERVAL(o.state[1], interval(1, 7));
  EXPECT_SAME_INTERVAL(o.state[2], interval(0, 6));
}

TEST(Localisation, AWindowOfOnePavesReportsAndPredictsAtEveryCall) {
  observer o = room_observer(1);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("call " + std::to_string(k + 1));
    recording_localisation_view view;
    static_sample(o, k, 0.125, view);
    EXPECT_EQ(o.window_dt.size(), 1u);
    EXPECT_EQ(o.trail_x.size(), static_cast<std::size_t>(std::min(k + 1, 2)));
    EXPECT_EQ(view.kinds(), full_step);
    EXPECT_GT(view.pieces.count("taken"), 0);
    EXPECT_TRUE(holds(o.state, still_pose));
  }
}

TEST(Localisation, AStaticStepPavesWithItsBudgetAndWidensByTheNoise) {
  const double beam = beams[2];
  for (bool noise : {false, true}) {
    SCOPED_TRACE(noise ? "with noise" : "without noise");
    observer o = room_observer(3);
    observer_settings& s = o.settings;
    static_sample(o, 0);
    static_sample(o, 1);
    if (!noise) s.x_noise = s.y_noise = s.heading_noise = 0;
    const double dt = 0.5;
    const double range = range_seen(o, still_pose, beam);
    const double heading = heading_read(o, still_pose);
    const box paved = paving_of_next_step(o, 0, 0, range, beam, heading, dt, s.static_bisections);
    ASSERT_FALSE(paved.is_empty());
    o.static_step(range, beam, heading, dt);
    box expected = paved;
    expected[1] = Inter(paved[1] + (dt * s.x_noise) * interval(-1, 1), o.initial_box[1]);
    expected[2] = Inter(paved[2] + (dt * s.y_noise) * interval(-1, 1), o.initial_box[2]);
    expected[3] = paved[3] + (dt * s.heading_noise) * interval(-1, 1);
    EXPECT_SAME_BOX(o.state, expected);
    if (!noise) {
      EXPECT_SAME_BOX(o.state, paved);
    }
  }
}

TEST(Localisation, EachStepPavesWithItsOwnBudget) {
  // More splits leave more pieces in the paving.
  auto pieces_taken = [](bool static_step, int static_budget, int dynamic_budget) {
    observer o = room_observer(1);
    o.settings.static_bisections = static_budget;
    o.settings.dynamic_bisections = dynamic_budget;
    recording_localisation_view view;
    const double range = range_seen(o, still_pose, beams[0]);
    if (static_step)
      o.static_step(range, beams[0], heading_read(o, still_pose), 0.1, view);
    else
      o.dynamic_step(0, 0, range, beams[0], heading_read(o, still_pose), 0.1, view);
    return view.pieces.count("taken");
  };
  EXPECT_GT(pieces_taken(true, 8, -1), pieces_taken(true, -1, 8));
  EXPECT_LT(pieces_taken(false, 8, -1), pieces_taken(false, -1, 8));
}

TEST(Localisation, ADynamicStepMovesTheEstimateAlongItsHeading) {
  struct move_case {
    const char* name;
    double heading, beam;
    double dx, dy;
  };
  const move_case cases[] = {
      {"heading east", 0, 0, 0.5, 0},
      {"heading north", HALF_PI, 0, 0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    observer o = room_observer(1);
    observer_settings& s = o.settings;
    s.x_noise = s.y_noise = s.heading_noise = 0;
    s.heading_offset = 0;
    s.heading_error = 0;
    o.state[3] = interval(c.heading);
    const pose truth{3, 2, c.heading};
    const double range = range_seen(o, truth, c.beam);
    const box paved =
        paving_of_next_step(o, 0, 1, range, c.beam, c.heading, 0.5, s.dynamic_bisections);
    ASSERT_FALSE(paved.is_empty());
    ASSERT_PRED_FORMAT2(same_interval, paved[3], interval(c.heading));
    o.dynamic_step(0, 1, range, c.beam, c.heading, 0.5);
    EXPECT_NEAR(o.state[1].inf, paved[1].inf + c.dx, 1e-15);
    EXPECT_NEAR(o.state[1].sup, paved[1].sup + c.dx, 1e-15);
    EXPECT_NEAR(o.state[2].inf, paved[2].inf + c.dy, 1e-15);
    EXPECT_NEAR(o.state[2].sup, paved[2].sup + c.dy, 1e-15);
    EXPECT_SAME_INTERVAL(o.state[3], paved[3]);
  }
}

TEST(Localisation, TheWindowHoldsTheLastSamplesAndTheTrailOneMore) {
  observer o = room_observer(3);
  for (int k = 0; k < 8; ++k) {
    const double beam = beams[k % 6];
    // Distinct inputs per sample; a turn rate and speed this small keep the estimate.
    o.dynamic_step(0.001 * k, 0.002 * k, range_seen(o, still_pose, beam), beam,
                   heading_read(o, still_pose), 0.1 + 0.01 * k);
  }
  EXPECT_EQ(o.window_dt, (std::vector<double>{0.1 + 0.01 * 5, 0.1 + 0.01 * 6, 0.1 + 0.01 * 7}));
  EXPECT_EQ(o.window_turn_rate, (std::vector<double>{0.001 * 5, 0.001 * 6, 0.001 * 7}));
  EXPECT_EQ(o.window_speed, (std::vector<double>{0.002 * 5, 0.002 * 6, 0.002 * 7}));
  EXPECT_EQ(o.window_beam, (std::vector<double>{beams[5], beams[0], beams[1]}));
  ASSERT_EQ(o.window_range.size(), 3u);
  const double newest = range_seen(o, still_pose, beams[1]);
  EXPECT_SAME_INTERVAL(o.window_range[2], interval(newest) + interval(-0.1, 0.1));
  // Six localisations so far; the trail keeps window_size + 1 of them.
  ASSERT_EQ(o.trail_x.size(), 4u);
  EXPECT_EQ(o.trail_beam, (std::deque<double>{beams[4], beams[5], beams[0], beams[1]}));
  EXPECT_EQ(o.trail_y.size(), 4u);
  EXPECT_EQ(o.trail_heading.size(), 4u);
  EXPECT_EQ(o.trail_range.size(), 4u);
  // Each entry holds the range expected from the centre of the estimate it records.
  EXPECT_EQ(o.trail_range.back(),
            expected_range(o.trail_x.back(), o.trail_y.back(),
                           o.trail_heading.back() + o.trail_beam.back(), o.map));
}

TEST(Localisation, AnEmptyPavingRestartsFromTheInitialBox) {
  observer o = room_observer(2);
  static_sample(o, 0);
  static_sample(o, 1);
  ASSERT_EQ(o.trail_x.size(), 1u);
  const double dt = 0.25;
  recording_localisation_view view;
  // No pose in the room sees anything 100 away.
  o.static_step(100, beams[2], heading_read(o, still_pose), dt, view);
  EXPECT_TRUE(o.trail_x.empty() && o.trail_range.empty());
  EXPECT_EQ(o.window_dt, (std::vector<double>{0.125, dt}));
  EXPECT_EQ(o.window_range.size(), 2u);
  // The initial box predicted by one step: widened by the noise, x and y clipped back.
  EXPECT_SAME_INTERVAL(o.state[1], o.initial_box[1]);
  EXPECT_SAME_INTERVAL(o.state[2], o.initial_box[2]);
  EXPECT_SAME_INTERVAL(o.state[3],
                       o.initial_box[3] + (dt * o.settings.heading_noise) * interval(-1, 1));
  EXPECT_EQ(o.elapsed_time, 0.125 + 0.125 + dt);
  // No estimate, trail or window to report, but the step still ends, from the initial box.
  EXPECT_EQ(view.kinds(), (std::vector<std::string>{"sample", "end"}));
  EXPECT_SAME_BOX(view.reports.back().state, o.initial_box);
  ASSERT_FALSE(view.pieces.reports.empty());
  EXPECT_EQ(view.pieces.count("kept"), 0);
  EXPECT_EQ(view.pieces.reports.back().kind, "result");
  EXPECT_EQ(view.pieces.reports.back().piece.dim(), 0);
}

// The outcome of a paving step: its budget and counts, which its view hears too, and the
// readings it left out, found only when asked for and with the estimate the same either way.
TEST(Localisation, AStepKeepsItsPavingsCountsAndTheReadingsItLeftOut) {
  const auto run = [](bool find_outliers, double wrong_by, localisation_view& view) {
    observer o = room_observer(4, 1);
    o.find_outliers = find_outliers;
    o.state = pose_box({2.3, 2.7}, {1.8, 2.2}, {0.3, 0.5});
    for (int k = 0; k < 3; ++k) static_sample(o, k);
    EXPECT_FALSE(o.last_step.paved);
    EXPECT_EQ(o.last_step.budget, 0);
    // The newest reading, place 3 of the window, reads wrong_by too far.
    const double beam = beams[3];
    o.static_step(range_seen(o, still_pose, beam) + wrong_by, beam, heading_read(o, still_pose),
                  0.125, view);
    return o;
  };
  for (const double wrong_by : {0.0, 2.0}) {
    SCOPED_TRACE("the newest reading wrong by " + std::to_string(wrong_by));
    recording_localisation_view view, unheard;
    const observer asked = run(true, wrong_by, view);
    const observer not_asked = run(false, wrong_by, unheard);
    const step_outcome& step = asked.last_step;
    ASSERT_TRUE(step.paved);
    EXPECT_FALSE(step.reset);
    EXPECT_TRUE(holds(step.localised, still_pose));
    EXPECT_EQ(step.budget, asked.settings.static_bisections);
    EXPECT_EQ(step.paving.kept, view.pieces.count("kept"));
    EXPECT_EQ(2 * step.paving.splits + 1, view.pieces.count("taken"));
    EXPECT_GE(step.paving.contractions, view.pieces.count("taken"));
    EXPECT_EQ(step.outliers, wrong_by > 0 ? std::vector<int>{3} : std::vector<int>{});
    EXPECT_TRUE(not_asked.last_step.outliers.empty());
    EXPECT_SAME_BOX(not_asked.state, asked.state);
    EXPECT_EQ(not_asked.last_step.paving.contractions, step.paving.contractions);
  }
  // A paving that keeps nothing leaves no outliers.
  observer o = room_observer(2);
  o.find_outliers = true;
  static_sample(o, 0);
  o.static_step(100, beams[2], heading_read(o, still_pose), 0.25);
  EXPECT_TRUE(o.last_step.reset);
  EXPECT_EQ(o.last_step.paving.kept, 0);
  EXPECT_TRUE(o.last_step.outliers.empty());
}

TEST(Localisation, AReadingEqualToTheOffsetMeansHeadingZero) {
  for (double error : {0.05, -0.05}) {
    SCOPED_TRACE("heading_error " + std::to_string(error));
    observer o = room_observer(4);
    o.settings.heading_error = error;
    o.settings.range_error = error;
    o.static_step(3, 0, o.settings.heading_offset, 0.1);
    EXPECT_NEAR(o.state[3].inf, -0.05, 1e-3);
    EXPECT_NEAR(o.state[3].sup, 0.05, 1e-3);
    ASSERT_EQ(o.window_range.size(), 1u);
    EXPECT_SAME_INTERVAL(o.window_range[0], interval(3) + interval(-0.05, 0.05));
  }
}

TEST(Localisation, AHeadingAWholeTurnAwayStillAgrees) {
  observer o = room_observer(4);
  o.state[3] = interval(2 * PI + 0.3, 2 * PI + 0.5);
  o.static_step(3, 0, o.settings.heading_offset + 0.4, 0.1);
  EXPECT_NEAR(o.state[3].inf, 2 * PI + 0.35, 1e-3);
  EXPECT_NEAR(o.state[3].sup, 2 * PI + 0.45, 1e-3);
}

TEST(Localisation, ElapsedTimeGrowsAtEveryCall) {
  observer o = room_observer(3);
  double total = 0;
  for (int k = 0; k < 5; ++k) {
    const double dt = 0.1 * (k + 1);
    static_sample(o, k, dt);
    total += dt;
    EXPECT_EQ(o.elapsed_time, total) << "call " << k + 1;
  }
}

// A mission of its own: a vehicle held still for the static phase, then driving a
// curve through the room, its readings within the error bounds of the truth.
struct mission_case {
  const char* name;
  int window_size;
  int outlier_count;
  int outlier_every;  // 0: no wrong reading
};

class SyntheticMission : public ::testing::TestWithParam<mission_case> {};

TEST_P(SyntheticMission, EveryEstimateHoldsTheTruePose) {
  const mission_case& c = GetParam();
  observer o = room_observer(c.window_size, c.outlier_count);
  std::mt19937_64 rng = test_rng();
  std::uniform_real_distribution<double> unit(-1, 1);
  const double range_margin = 0.8 * o.settings.range_error;
  const double heading_margin = 0.8 * o.settings.heading_error;

  const int samples = 45;
  pose truth{2, 1.5, 0.3};
  double widest = 0;
  for (int k = 0; k < samples; ++k) {
    SCOPED_TRACE("sample " + std::to_string(k));
    const bool still = k < c.window_size;
    const double turn_rate = still ? 0 : 0.15;
    const double speed = still ? 0 : 0.5;
    const double dt = 0.12 + 0.01 * (k % 4);
    const double beam = beams[k % 6];
    double range = range_seen(o, truth, beam) + range_margin * unit(rng);
    if (c.outlier_every && k % c.outlier_every == c.outlier_every - 1) range += 1.5;
    const double heading = heading_read(o, truth) + heading_margin * unit(rng);
    if (still)
      o.static_step(range, beam, heading, dt);
    else
      o.dynamic_step(turn_rate, speed, range, beam, heading, dt);

    // Once the window is full the state is the prediction for the next sample.
    const pose next{truth.x + dt * speed * std::cos(truth.heading),
                    truth.y + dt * speed * std::sin(truth.heading), truth.heading + dt * turn_rate};
    const bool full = k + 1 >= c.window_size;
    ASSERT_TRUE(holds(o.state, full ? next : truth))
        << "x " << o.state[1] << " y " << o.state[2] << " heading " << o.state[3];
    if (full) widest = std::max(widest, o.state.max_width());
    // Every localisation found an estimate, so the trail never restarted.
    if (full) {
      EXPECT_EQ(o.trail_x.size(), std::min<std::size_t>(k + 2 - c.window_size, c.window_size + 1));
    }
    truth = next;
  }
  // Readings this good keep the estimate well inside a metre.
  EXPECT_LT(widest, 1);
}

INSTANTIATE_TEST_SUITE_P(Missions, SyntheticMission,
                         ::testing::Values(mission_case{"window_of_four", 4, 0, 0},
                                           mission_case{"window_of_six_one_outlier", 6, 1, 7}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
