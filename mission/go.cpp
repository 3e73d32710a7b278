#include <cmath>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <string>
#include <system_error>

#include "mission/mission.h"
#include "mission/status_text.h"
#include "observer/data_file.h"

namespace {
// The log's first line is written in Windows-1252, as readers of earlier logs expect.
constexpr const char* log_header =
    "D\xE9"
    "but\n";

void write_state(std::ostream& log, const box& state) {
  log << "xhat=" << state[1] << ",  yhat=" << state[2] << ",  thetahat=" << state[3] << "\n";
}

class log_file {
 public:
  explicit log_file(const std::filesystem::path& folder)
      : final_(folder / "info.txt"), partial_(folder / "info.txt.part") {
    stream_.open(partial_, std::ios::out | std::ios::trunc);
    if (!stream_) throw std::runtime_error(partial_.string() + ": cannot be opened for writing");
    stream_.imbue(std::locale::classic());
  }
  ~log_file() {
    if (!committed_) {
      stream_.close();
      std::error_code ignored;
      std::filesystem::remove(partial_, ignored);
    }
  }
  std::ostream& stream() { return stream_; }
  void commit() {
    stream_.close();
    if (!stream_) throw std::runtime_error(partial_.string() + ": writing failed");
    std::filesystem::rename(partial_, final_);
    committed_ = true;
  }

 private:
  std::filesystem::path final_, partial_;
  std::ofstream stream_;
  bool committed_ = false;
};
}  // namespace

run_summary GO(mission& m, const mission_paths& paths, mission_status& status) {
  status.show("Inside GO", false);

  observer fresh_observer(paths.input_folder / "observer.txt");
  auv fresh_vehicle(paths.input_folder / "data.txt");
  // Every step needs the time of the sample after it.
  if (fresh_observer.window_size > fresh_vehicle.count - 1)
    throw input_error(paths.input_folder / "data.txt", 0,
                      "holds " + std::to_string(fresh_vehicle.count) +
                          " samples; the static phase needs window_size + 1 = " +
                          std::to_string(fresh_observer.window_size + 1));

  log_file log(paths.output_folder);
  std::ostream& out = log.stream();
  out << log_header;

  m.obs = fresh_observer;
  m.obs.frames = &m.frames;
  m.obs.reset();
  m.vehicle = fresh_vehicle;
  observer& obs = m.obs;
  auv& vehicle = m.vehicle;

  Repere* range_pane = m.frames[pane_d].image ? &m.frames[pane_d] : nullptr;
  run_summary summary;
  summary.samples = vehicle.count;
  double range, beam, heading, extra, propulsion, turn_rate, dt;
  double t = 0;
  out << "Localisation statique"
      << "\n";
  for (int i = 0; i < obs.window_size; ++i) {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt, range_pane,
                        obs.elapsed_time);
    t = t + dt;
    status.show("t = " + FloatToStr(t, status.decimal_point()), false);
    obs.static_step(range, beam, heading, dt);
    write_state(out, obs.state);
    ++summary.static_steps;
    status.step_done(i, vehicle.count, t, obs.state);
  }

  out << "Localisation dynamique"
      << "\n";
  double speed = 0;
  for (int j = obs.window_size; j < vehicle.count - 10; ++j) {
    vehicle.next_sample(range, beam, heading, extra, propulsion, turn_rate, dt, range_pane,
                        obs.elapsed_time);
    t = t + dt;
    // A first-order lag towards one twelfth of the propulsion reading, rate 0.5.
    speed = speed + dt * 0.5 * ((0.5 / 6.0) * propulsion - speed);
    const double shown = std::floor(t * 100) * 0.01;
    status.show("t = " + FloatToStr(shown, status.decimal_point()), true);
    obs.dynamic_step(turn_rate, speed, range, beam, heading, dt);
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
  log.commit();
  return summary;
}
