// The guaranteed mode: a run whose boxes enclose what exact arithmetic would give, beside the
// same run rounded to nearest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "support/files.h"
#include "support/interval_checks.h"
#include "support/statuses.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

struct replayed {
  std::string log;
  std::vector<step_record> steps;
};

// sound: the window carries the drift bounds; unset, as the rounding's default has it.
replayed replay(const fs::path& folder, bool guaranteed, std::optional<bool> sound = {}) {
  mission m;
  m.run.guaranteed = guaranteed;
  m.run.sound_window = sound;
  recording_status status;
  std::ostringstream log;
  m.run.input_folder = folder;
  GO(m, log, status);
  return {log.str(), status.steps};
}

// A vehicle held still at (1, 0.1), heading 0, reading a range of exactly 0.5 straight ahead
// to a wall from (0, 0) to (3, 0.2): the end of the beam is the wall's midpoint (1.5, 0.1).
// Its x is known exactly (x_min = x_max), its y somewhere in [0, 0.2]. Rounded to nearest,
// the wall's constraint misses the point by a hair, nothing survives and the step restarts
// from the initial box; rounded outward, the point stays and y narrows onto 0.1.
TEST(GuaranteedMode, KeepsAnExactPoseThatRoundingToNearestLoses) {
  temp_folder folder("guaranteed");
  write_file(folder / "observer.txt",
             "1 % window_size\n0 % outlier_count\n4 % static_bisections\n4 % dynamic_bisections\n"
             "1 1 0 0.2 % x_min x_max y_min y_max\n0 % heading_offset\n0 0 % heading_min max\n"
             "0 0.01 % range_error heading_error\n0 0 0 % noises\n1 0.1 5 % area\n0\n1\n"
             "0 0 3 0.2\n");
  write_file(folder / "data.txt",
             "0.0 1 0 0.5 0 0 0 0\n0.1 1 0 0.5 0 0 0 0\n0.2 1 0 0.5 0 0 0 0\n");

  const replayed nearest = replay(folder.path(), false);
  ASSERT_EQ(nearest.steps.size(), 1u);
  EXPECT_PRED_FORMAT2(same_interval, nearest.steps[0].state[2], interval(0, 0.2));
  EXPECT_NE(nearest.log.find("xhat=1,  yhat=[0, 0.2] ,  thetahat=0\n"), std::string::npos)
      << nearest.log;

  const replayed guaranteed = replay(folder.path(), true);
  ASSERT_EQ(guaranteed.steps.size(), 1u);
  const interval y = guaranteed.steps[0].state[2];
  EXPECT_TRUE(!y.isempty && y.inf <= 0.1 && 0.1 <= y.sup && Width(y) < 1e-12) << describe(y);
  EXPECT_NE(guaranteed.log.find("yhat=[0.099999999999999, 0.10000000000001] "), std::string::npos)
      << guaranteed.log;

  // Rounded to nearest, each point-valued coordinate is warned of, naming --guaranteed; the
  // run goes on and logs as it did.
  struct warned : mission_status {
    std::vector<std::string> texts;
    void show(const std::string&, bool) override {}
    void warn(const input_warning& w) override { texts.push_back(w.text()); }
  };
  for (const bool outward : {false, true}) {
    mission m;
    m.run.input_folder = folder.path();
    m.run.guaranteed = outward;
    warned status;
    std::ostringstream log;
    GO(m, log, status);
    EXPECT_EQ(log.str(), outward ? guaranteed.log : nearest.log);
    const std::string file = (folder / "observer.txt").string();
    const std::vector<std::string> expected =
        outward ? std::vector<std::string>{}
                : std::vector<std::string>{
                      file +
                          ": x_min = x_max: the initial box's x is a point, which "
                          "rounding to nearest loses on most missions; --guaranteed "
                          "rounds outward and keeps it",
                      file +
                          ": heading_min = heading_max: the initial box's heading is "
                          "a point, which rounding to nearest loses on most missions; "
                          "--guaranteed rounds outward and keeps it"};
    EXPECT_EQ(status.texts, expected);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// On the example missions every guaranteed box holds the box rounded to nearest of the same
// window, and is hardly wider: the median widths agree within 1 %. The nearest box is no
// enclosure, so it may reach past the exact box, and past the guaranteed one, by its own
// roundings: by a few units of the last place, far below the tolerance here.
TEST(GuaranteedMode, BoxesHoldTheRoundedToNearestOnesOnTheExamples) {
  for (const bool sound : {false, true})
    for (const char* name : {"pool", "pillars", "lshape"}) {
      SCOPED_TRACE(std::string(name) + (sound ? ", sound window" : ", plain window"));
      const fs::path folder = fs::path(TAVORIN_SOURCE_DIR) / "examples" / name;
      const replayed nearest = replay(folder, false, sound);
      const replayed guaranteed = replay(folder, true, sound);
      ASSERT_EQ(nearest.steps.size(), guaranteed.steps.size());
      ASSERT_FALSE(nearest.steps.empty());
      std::vector<double> widths[2][4];
      for (std::size_t i = 0; i < nearest.steps.size(); ++i) {
        for (int k = 1; k <= 3; ++k) {
          const interval& d = nearest.steps[i].state[k];
          const interval& g = guaranteed.steps[i].state[k];
          constexpr double rounding = 1e-12;
          ASSERT_TRUE(d.isempty ||
                      (!g.isempty && g.inf <= d.inf + rounding && d.sup <= g.sup + rounding))
              << "sample " << nearest.steps[i].sample << ", coordinate " << k << ": " << describe(g)
              << " does not hold " << describe(d);
          widths[0][k].push_back(Width(d));
          widths[1][k].push_back(Width(g));
        }
      }
      for (int k = 1; k <= 3; ++k) {
        const double d = median(widths[0][k]), g = median(widths[1][k]);
        EXPECT_LE(g, d * 1.01) << "coordinate " << k;
        EXPECT_GE(g, d) << "coordinate " << k;
      }
    }
}

}  // namespace
