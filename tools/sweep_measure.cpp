// tavorin-sweep-measure: the figures of one replay that a sweep's results table holds, as
// one JSON object on stdout: the logged steps, whether the run was lost, the steps whose
// box holds the true pose (null without a truth), and the median and largest widths of x,
// y and heading over the steps with a full window. Exits with 2 on a usage error and with
// 1 when a file cannot be read or does not fit the others. --setting-names prints the
// names of the settings of observer.txt, one a line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "files/build_version.h"
#include "observer/observer_file.h"
#include "observer/observer_settings.h"
#include "tools/evaluation.h"
#include "tools/number_text.h"

namespace {
std::string widths(const evaluation& e, double width_summary::*which) {
  return "[" + shortest_text(e.x.*which) + ", " + shortest_text(e.y.*which) + ", " +
         shortest_text(e.heading.*which) + "]";
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Prints the figures of one replay for a sweep's results table, as JSON."};
  app.set_version_flag("--version", version_line("tavorin-sweep-measure"));
  std::string log_file, observer_path, truth_path;
  bool names = false;
  app.add_option("LOG", log_file, "the run's info.txt, or a table of its estimates");
  app.add_option("OBSERVER", observer_path, "the observer.txt the run used");
  app.add_option("TRUTH", truth_path, "the mission's truth.txt, when it has one");
  app.add_flag("--setting-names", names, "print the names of observer.txt's settings instead");
  try {
    app.parse(argc, argv);
    if (!names && observer_path.empty())
      throw CLI::RequiredError("LOG and OBSERVER, or --setting-names,");
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (names) {
    for (const setting& s : settings_in_file_order) std::cout << s.name << "\n";
    return 0;
  }

  try {
    const int window_size = read_observer_file(observer_path).settings.window_size;
    const mission_log log = read_estimates(log_file);
    std::vector<true_pose> truth;
    if (!truth_path.empty()) {
      truth = read_truth(truth_path);
    } else {
      // Without a truth every pose is a nan, which no box holds: the widths alone count.
      int last = 0;
      for (const logged_step& s : log.steps) last = std::max(last, truth_sample(s, window_size));
      const double nan = std::numeric_limits<double>::quiet_NaN();
      truth.assign(last + 1, true_pose{nan, nan, nan, nan});
    }
    const evaluation e = evaluate(log, truth, window_size);
    std::cout << "{\"steps\": " << e.steps << ", \"lost\": " << (e.lost ? "true" : "false")
              << ", \"contained\": " << (truth_path.empty() ? "null" : std::to_string(e.contained))
              << ", \"measured_steps\": " << e.measured_steps
              << ", \"median_width\": " << widths(e, &width_summary::median)
              << ", \"p90_width\": " << widths(e, &width_summary::p90)
              << ", \"max_width\": " << widths(e, &width_summary::max) << "}\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tavorin-sweep-measure: " << e.what() << "\n";
    return 1;
  }
}
