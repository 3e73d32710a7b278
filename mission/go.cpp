#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "mission/effective_observer.h"
#include "mission/mission.h"
#include "mission/status_text.h"
#include "observer/data_file.h"

namespace {
// Rounded to nearest, a coordinate of the initial box given as a point (heading_min =
// heading_max, say) is lost on most missions: a bound a unit of the last place inside the
// exact one leaves the point out. Said, never refused: the outward rounding keeps it.
std::vector<input_warning> point_coordinate_warnings(const observer_settings& s,
                                                     const std::filesystem::path& file) {
  std::vector<input_warning> warnings;
  for (const auto& [lo, hi, name] : {std::tuple{s.x_min, s.x_max, "x"},
                                     {s.y_min, s.y_max, "y"},
                                     {s.heading_min, s.heading_max, "heading"}})
    if (lo == hi)
      warnings.push_back(
          {file, 0,
           std::string(name) + "_min = " + name + "_max: the initial box's " + name +
               " is a point, which rounding to nearest loses on most missions; --guaranteed "
               "rounds outward and keeps it"});
  return warnings;
}

// The log's first line is written in Windows-1252, as readers of earlier logs expect.
constexpr const char* log_header =
    "D\xE9"
    "but\n";

void write_state(std::ostream& log, const box& state, bool guaranteed) {
  if (guaranteed) {
    log << "xhat=";
    write_enclosure(log, state[1]) << ",  yhat=";
    write_enclosure(log, state[2]) << ",  thetahat=";
    write_enclosure(log, state[3]) << "\n";
    return;
  }
  log << "xhat=" << state[1] << ",  yhat=" << state[2] << ",  thetahat=" << state[3] << "\n";
}

std::string number_text(double v) {
  if (std::isnan(v)) return "nan";
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << v;
  return text.str();
}

// Once per step: a nan never leaves the estimate again, so the run stops where it came in.
// dt is the step's time to the next sample, which the prediction used.
void check_state(const box& state, const auv& vehicle, int sample, double dt,
                 const std::filesystem::path& data_path) {
  const char* const names[] = {"", "x", "y", "heading"};
  for (int k = 1; k <= 3; ++k) {
    const interval& c = state[k];
    if (c.isempty || !(std::isnan(c.inf) || std::isnan(c.sup))) continue;
    const int line = sample < static_cast<int>(vehicle.line.size()) ? vehicle.line[sample] : 0;
    throw estimate_error(data_path, line,
                         "the step of sample " + std::to_string(sample) +
                             " (counted from 0), with a time step of " + number_text(dt) +
                             " to the next sample, left the estimate's " + names[k] + " at [" +
                             number_text(c.inf) + ", " + number_text(c.sup) +
                             "], not a number; the samples and settings so far give none there");
  }
}
}  // namespace

run_summary GO(mission& m, std::ostream& out, mission_status& status, localisation_view& view) {
  status.show("Inside GO", false);

  const run_record& run = m.run;
  observer_file file = effective_observer(run);
  observer fresh_observer(file.settings, std::move(file.map));
  const std::filesystem::path data_path = run.input_folder / "data.txt";
  auv fresh_vehicle(data_path);
  const int window_size = fresh_observer.settings.window_size;
  // Every step needs the time of the sample after it.
  if (window_size >= fresh_vehicle.count)
    throw input_error(data_path, 0,
                      "holds " + std::to_string(fresh_vehicle.count) +
                          " samples; the static phase needs window_size + 1 = " +
                          std::to_string(static_cast<long long>(window_size) + 1));

  // Numbers are written as on a fresh stream in the "C" locale, whatever the stream held.
  out.imbue(std::locale::classic());
  out.precision(6);
  out << log_header;

  m.obs = fresh_observer;
  m.obs.threads = paving_threads(run.threads, std::max(fresh_observer.settings.static_bisections,
                                                       fresh_observer.settings.dynamic_bisections));
  m.obs.guaranteed = run.guaranteed;
  m.obs.sound_window = carries_drift(run);
  m.obs.reset();
  m.vehicle = fresh_vehicle;
  observer& obs = m.obs;
  auv& vehicle = m.vehicle;

  run_summary summary;
  summary.samples = vehicle.count;
  summary.warnings = vehicle.warnings;
  for (const input_warning& w : vehicle.warnings) status.warn(w);
  if (!run.guaranteed)
    for (const input_warning& w :
         point_coordinate_warnings(obs.settings, run.input_folder / "observer.txt"))
      status.warn(w);
  double range, beam, heading, extra, propulsion, turn_rate, dt;
  double t = 0;
  out << "Localisation statique"
      << "\n";
  for (int i = 0; i < window_size; ++i) {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
    t = t + dt;
    status.show("t = " + FloatToStr(t, status.decimal_point()), false);
    obs.static_step(range, beam, heading, dt, view);
    check_state(obs.state, vehicle, i, dt, data_path);
    write_state(out, obs.state, run.guaranteed);
    ++summary.static_steps;
    status.step_done(i, vehicle.count, t, obs.state);
  }

  out << "Localisation dynamique"
      << "\n";
  double speed = 0;
  for (int j = window_size; j < vehicle.count - samples_left_at_end; ++j) {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
    t = t + dt;
    // A first-order lag towards one twelfth of the propulsion reading, rate 0.5.
    speed = speed + dt * 0.5 * ((0.5 / 6.0) * propulsion - speed);
    const double shown = std::floor(t * 100) * 0.01;
    status.show("t = " + FloatToStr(shown, status.decimal_point()), true);
    obs.dynamic_step(turn_rate, speed, range, beam, heading, dt, view);
    check_state(obs.state, vehicle, j, dt, data_path);
    out << "i=" << j;
    write_state(out, obs.state, run.guaranteed);
    ++summary.dynamic_steps;
    status.step_done(j, vehicle.count, t, obs.state);
    if (obs.state.max_width() > lost_width) {
      out << "No solution";
      summary.lost = true;
      break;
    }
  }
  out.flush();
  return summary;
}

std::string counts_text(const run_summary& s) {
  return std::to_string(s.samples) + " samples, " + std::to_string(s.static_steps) +
         " static and " + std::to_string(s.dynamic_steps) + " dynamic steps";
}
