#include <cmath>
#include <locale>
#include <stdexcept>
#include <string>

#include "mission/mission.h"
#include "mission/status_text.h"
#include "observer/data_file.h"
#include "plot/pane_drawing.h"

namespace {
// The log's first line is written in Windows-1252, as readers of earlier logs expect.
constexpr const char* log_header =
    "D\xE9"
    "but\n";

void write_state(std::ostream& log, const box& state) {
  log << "xhat=" << state[1] << ",  yhat=" << state[2] << ",  thetahat=" << state[3] << "\n";
}
}  // namespace

run_summary GO(mission& m, const std::filesystem::path& input_folder, std::ostream& out,
               mission_status& status) {
  status.show("Inside GO", false);

  observer fresh_observer(input_folder / "observer.txt");
  auv fresh_vehicle(input_folder / "data.txt");
  const int window_size = fresh_observer.settings.window_size;
  // Every step needs the time of the sample after it.
  if (window_size > fresh_vehicle.count - 1)
    throw input_error(input_folder / "data.txt", 0,
                      "holds " + std::to_string(fresh_vehicle.count) +
                          " samples; the static phase needs window_size + 1 = " +
                          std::to_string(window_size + 1));

  // Numbers are written as on a fresh stream in the "C" locale, whatever the stream held.
  out.imbue(std::locale::classic());
  out.precision(6);
  out << log_header;

  m.obs = fresh_observer;
  m.obs.threads = paving_threads(m.threads);
  m.obs.reset();
  m.vehicle = fresh_vehicle;
  observer& obs = m.obs;
  auv& vehicle = m.vehicle;
  pane_drawing drawing(m.frames);

  run_summary summary;
  summary.samples = vehicle.count;
  double range, beam, heading, extra, propulsion, turn_rate, dt;
  double t = 0;
  out << "Localisation statique"
      << "\n";
  for (int i = 0; i < window_size; ++i) {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
    t = t + dt;
    status.show("t = " + FloatToStr(t, status.decimal_point()), false);
    obs.static_step(range, beam, heading, dt, drawing);
    write_state(out, obs.state);
    ++summary.static_steps;
    status.step_done(i, vehicle.count, t, obs.state);
  }

  out << "Localisation dynamique"
      << "\n";
  double speed = 0;
  for (int j = window_size; j < vehicle.count - 10; ++j) {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt);
    t = t + dt;
    // A first-order lag towards one twelfth of the propulsion reading, rate 0.5.
    speed = speed + dt * 0.5 * ((0.5 / 6.0) * propulsion - speed);
    const double shown = std::floor(t * 100) * 0.01;
    status.show("t = " + FloatToStr(shown, status.decimal_point()), true);
    obs.dynamic_step(turn_rate, speed, range, beam, heading, dt, drawing);
    out << "i=" << j;
    write_state(out, obs.state);
    ++summary.dynamic_steps;
    status.step_done(j, vehicle.count, t, obs.state);
    if (obs.state.max_width() > 5) {
      out << "No solution";
      summary.lost = true;
      break;
    }
  }
  out.flush();
  return summary;
}
