/*
 * Runs a mission from its input files to its log. GO loads and checks the inputs, hands them to a
 * mission_driver and calls step until it returns false. Each step takes one sample, adds its dt to
 * the mission time and gives the readings to static_step while the window fills, or to
 * dynamic_step afterwards. The new state is then checked for nan, logged, counted and reported, in
 * that order, so a nan stops the run before it reaches the log. The observer and the vehicle live
 * in the caller's mission, which keeps them after the run.
 */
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
#include "mission/mission_driver.h"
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
    // Nothing is written before the first label, so a dynamic line, which step begins with the
    // sample, starts like "i=3xhat=".
    log << "xhat=";
    write_enclosure(log, state[1]) << ",  yhat=";
    write_enclosure(log, state[2]) << ",  thetahat=";
    write_enclosure(log, state[3]) << "\n";
    return;
  }
  log << "xhat=" << state[1] << ",  yhat=" << state[2] << ",  thetahat=" << state[3] << "\n";
}

std::string number_text(double v) {
  // Streams may write a nan with a sign, depending on the platform; the fixed word keeps the
  // message the same.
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
    // An empty coordinate passes whatever its bounds hold; otherwise a nan in either bound is
    // enough to stop the run.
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

mission_input load_mission(const run_record& run) {
  mission_input input;
  // observer.txt comes first, so when both files are bad its error is the one thrown.
  input.observer = effective_observer(run);
  input.data_path = run.input_folder / "data.txt";
  input.vehicle = auv(input.data_path);
  check_sample_count(input);
  return input;
}

void check_sample_count(const mission_input& input) {
  const int window_size = input.observer.settings.window_size;
  // Equality is refused too: with window_size 3 and 3 samples, the last static step would have no
  // next sample to take its time from, so 4 are needed. The message adds 1 in long long because
  // the largest int would overflow.
  if (window_size >= input.vehicle.count)
    throw input_error(input.data_path, 0,
                      "holds " + std::to_string(input.vehicle.count) +
                          " samples; the static phase needs window_size + 1 = " +
                          std::to_string(static_cast<long long>(window_size) + 1));
}

mission_driver::mission_driver(mission& m, mission_input input, std::ostream& log,
                               mission_status& status, localisation_view& view)
    : m_(m), data_path_(std::move(input.data_path)), log_(log), status_(status), view_(view) {
  // Numbers are written as on a fresh stream in the "C" locale, whatever the stream held.
  log_.imbue(std::locale::classic());
  log_.precision(6);
  log_ << log_header;

  const run_record& run = m.run;
  const observer_settings& s = input.observer.settings;
  // Only the map is moved out of input. s refers to input's settings, which the next line still
  // reads.
  m.obs = observer(s, std::move(input.observer.map));
  // One thread count serves both phases, so it is chosen for the larger of their two budgets of
  // splits.
  m.obs.threads = paving_threads(run.threads, std::max(s.static_bisections, s.dynamic_bisections));
  m.obs.guaranteed = run.guaranteed;
  m.obs.sound_window = carries_drift(run);
  // The estimate tables have an outliers column, so asking for either of them turns the search on
  // even when run.outliers is false.
  m.obs.find_outliers = run.outliers || !run.csv.empty() || !run.smooth.empty();
  m.obs.reset();
  m.vehicle = std::move(input.vehicle);

  // Read from m.vehicle because input.vehicle has just been moved from.
  summary_.samples = m.vehicle.count;
  summary_.warnings = m.vehicle.warnings;
  for (const input_warning& w : m.vehicle.warnings) status_.warn(w);
  // These warnings go to status alone; summary_.warnings keeps just those from reading data.txt.
  if (!run.guaranteed)
    for (const input_warning& w :
         point_coordinate_warnings(m.obs.settings, run.input_folder / "observer.txt"))
      status_.warn(w);
  log_ << "Localisation statique"
       << "\n";
}

bool mission_driver::finished() const {
  // With 25 samples and window_size 3 the run ends after max(25 - 10, 3) = 15 steps, 3 static and
  // 12 dynamic. With 11 samples it ends after the 3 static ones.
  return summary_.lost || next_ >= localised_samples(m_.vehicle.count, m_.obs.settings.window_size);
}

bool mission_driver::step() {
  if (finished()) return false;
  observer& obs = m_.obs;
  auv& vehicle = m_.vehicle;
  const bool guaranteed = m_.run.guaranteed;
  const int window_size = obs.settings.window_size;
  // Moves on before the step's work, so a step that throws is not tried again on the same sample.
  const int k = next_++;
  double range, beam, heading, extra, propulsion, turn_rate, dt;
  vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
  // dt reaches to the next sample, so from here on time_ is the time of sample k + 1, not of
  // sample k.
  time_ = time_ + dt;
  if (k < window_size) {
    status_.show("t = " + FloatToStr(time_, status_.decimal_point()), false);
    obs.static_step(range, beam, heading, dt, view_);
    check_state(obs.state, vehicle, k, dt, data_path_);
    write_state(log_, obs.state, guaranteed);
    ++summary_.static_steps;
    // reset is a bool and adds 0 or 1.
    summary_.resets += obs.last_step.reset;
    status_.step_done(k, vehicle.count, time_, obs.state);
    // The last static step writes this heading, so it is in the log even when no dynamic step
    // follows.
    if (k + 1 == window_size)
      log_ << "Localisation dynamique"
           << "\n";
  } else {
    // A first-order lag towards one twelfth of the propulsion reading, rate 0.5.
    speed_ = speed_ + dt * 0.5 * ((0.5 / 6.0) * propulsion - speed_);
    // Cut to hundredths, not rounded: 12.349 is shown as 12.34. The log and the reports do not use
    // the cut value.
    const double shown = std::floor(time_ * 100) * 0.01;
    status_.show("t = " + FloatToStr(shown, status_.decimal_point()), true);
    // speed_ is the value just updated with this sample. The static phase leaves it at 0, so a
    // first dynamic step with dt 0.1 and propulsion 12 passes 0 + 0.1 * 0.5 * (1 - 0) = 0.05.
    obs.dynamic_step(turn_rate, speed_, range, beam, heading, dt, view_);
    check_state(obs.state, vehicle, k, dt, data_path_);
    log_ << "i=" << k;
    write_state(log_, obs.state, guaranteed);
    ++summary_.dynamic_steps;
    summary_.resets += obs.last_step.reset;
    status_.step_done(k, vehicle.count, time_, obs.state);
    // Tested after the step is logged and reported, so the estimate that grew too wide is the last
    // one in the log. Setting lost makes finished() true, which ends the run; a width of exactly
    // lost_width goes on.
    if (obs.state.max_width() > lost_width) {
      log_ << "No solution";
      summary_.lost = true;
      summary_.lost_on_reset = obs.last_step.reset;
    }
  }
  // next_ and lost are already up to date here, so this flushes in the run's last step.
  if (finished()) log_.flush();
  return true;
}

run_summary GO(mission& m, std::ostream& out, mission_status& status, localisation_view& view) {
  status.show("Inside GO", false);
  // load_mission runs before the driver's constructor, which writes the log's first lines, so an
  // input that is refused leaves the log untouched.
  mission_driver driver(m, load_mission(m.run), out, status, view);
  while (driver.step()) {
  }
  return driver.summary();
}

std::string counts_text(const run_summary& s) {
  std::string text = std::to_string(s.samples) + " samples, " + std::to_string(s.static_steps) +
                     " static and " + std::to_string(s.dynamic_steps) + " dynamic steps";
  if (s.resets > 0)
    text += ", " + std::to_string(s.resets) + (s.resets == 1 ? " reset" : " resets");
  return text;
}

std::string lost_text(const run_summary& s) {
  if (!s.lost_on_reset) return wider_than_lost_text();
  return "no pose agreed with the readings within their bounds, and the initial box the "
         "state restarted from is wider than " +
         shortest_text(lost_width);
}
