#include "interval/contractors.h"
#include "interval/functions.h"
#include "observer/estimator.h"
#include "observer/map_contractors.h"
#include "observer/motion_model.h"
#include "observer/observer.h"
#include "sets/paving.h"

TAVORIN_ROUNDING_BEGIN
namespace {
// The paving's contraction, with this file's rounding.
struct window_contractor {
  const observer& obs;
  void contract(box& X) const { estimator<rounding_mode>::contract(obs, X); }
};

void predict_state(observer& obs, double turn_rate, double speed, double dt) {
  box P(3);
  estimator<rounding_mode>::predict_forward(obs.state[1], obs.state[2], obs.state[3], turn_rate,
                                            speed, dt, P[1], P[2], P[3]);
  box W(3);
  W[1] = noise(dt, obs.settings.x_noise);
  W[2] = noise(dt, obs.settings.y_noise);
  W[3] = noise(dt, obs.settings.heading_noise);
  P = P + W;
  // The position stays within the initial box; the heading is not clipped.
  P[1] = Inter(P[1], obs.initial_box[1]);
  P[2] = Inter(P[2], obs.initial_box[2]);
  obs.state = P;
}
}  // namespace
TAVORIN_ROUNDING_END

template <>
void estimator<rounding_mode>::localise(observer& obs, double turn_rate, double speed, double range,
                                        double beam, double heading, double dt, int budget,
                                        localisation_view& view) {
  const observer_settings& s = obs.settings;
  view.sample(obs.elapsed_time, range);
  const double corrected = heading - s.heading_offset;
  obs.elapsed_time += dt;
  const interval reading =
      outward ? interval(heading) - interval(s.heading_offset) : interval(corrected);
  const interval H = reading + interval(-s.heading_error, s.heading_error);

  box& state = obs.state;
  // Until the window is full a step does not predict the state to the next sample; in the
  // sound window the drift since the sample before is added here instead, so that the state
  // still holds a vehicle that drifted while held still.
  const std::size_t held = obs.window_dt.size();
  if (obs.sound_window && held > 0 && static_cast<int>(held) < s.window_size) {
    const drift w = drift_over(obs.window_dt.back(), s.x_noise, s.y_noise, s.heading_noise);
    state[1] = Inter(state[1] + w.x, obs.initial_box[1]);
    state[2] = Inter(state[2] + w.y, obs.initial_box[2]);
    state[3] = state[3] + w.theta;
  }
  contract_in_disk(state[1], state[2], s.area_x, s.area_y, s.area_radius);
  // Through sine and cosine, so a heading a whole turn away from the reading still agrees.
  interval sine = Inter(Sin(state[3]), Sin(H));
  Csin(sine, state[3], -1);
  interval cosine = Inter(Cos(state[3]), Cos(H));
  Ccos(cosine, state[3], -1);

  obs.window_dt.push_back(dt);
  obs.window_turn_rate.push_back(turn_rate);
  obs.window_speed.push_back(speed);
  obs.window_range.push_back(interval(range) + interval(-s.range_error, s.range_error));
  obs.window_beam.push_back(beam);
  if (static_cast<int>(obs.window_turn_rate.size()) > s.window_size) {
    obs.window_dt.erase(obs.window_dt.begin());
    obs.window_turn_rate.erase(obs.window_turn_rate.begin());
    obs.window_speed.erase(obs.window_speed.begin());
    obs.window_range.erase(obs.window_range.begin());
    obs.window_beam.erase(obs.window_beam.begin());
  }
  step_outcome& outcome = obs.last_step;
  outcome.outliers.clear();
  if (static_cast<int>(obs.window_turn_rate.size()) != s.window_size) {
    outcome.localised = state;
    outcome.paved = outcome.reset = false;
    outcome.budget = 0;
    outcome.paving = {};
    return;
  }

  state = Sivia(window_contractor{obs}, state, budget, view.paving(), obs.threads, &outcome.paving);
  outcome.paved = true;
  outcome.budget = budget;
  outcome.reset = state.is_empty();
  if (obs.find_outliers && !outcome.reset)
    estimator<rounding_mode>::window_outliers(obs, state, outcome.outliers);
  if (outcome.reset) {
    obs.reset();
  } else {
    obs.record_trail(Center(state[1]), Center(state[2]), Center(state[3]), beam);
    view.estimate(obs, corrected);
    view.trail(obs);
    view.window(obs);
  }
  outcome.localised = state;
  view.step_end(obs);
  predict_state(obs, turn_rate, speed, dt);
}
