/*
 * Turns the reports of a run's steps into table rows. estimate_recorder sits between the driver
 * and another status: show stamps a step's start, step_done builds a row and a smoothing entry
 * from what the observer holds right after the step, and finish marks the last row. It reads the
 * observer by reference, so step_done has to run before the next step changes last_step and the
 * windows. write_estimate_table prints the rows, either as recorded or as smoothed_rows returns
 * them.
 */
#include "mission/estimate_table.h"

#include <locale>
#include <string>
#include <utility>

#include "files/build_version.h"
#include "interval/shortest_text.h"

std::string outlier_rows_text(const std::vector<int>& rows) {
  std::string text;
  for (const int row : rows) {
    if (!text.empty()) text += ';';
    text += std::to_string(row);
  }
  return text;
}

void estimate_recorder::show(const std::string& text, bool repaint) {
  // The clock starts before the text is passed on, so the time spent showing it counts in the
  // step; step_done stops it before relaying, so that report does not.
  if (step_times_) step_start_ = std::chrono::steady_clock::now();
  status_relay::show(text, repaint);
}

void estimate_recorder::step_done(int sample, int count, double time, const box& state) {
  // The static phase lasts window_size samples; the observer holds the run's value
  // from the first step on. Until the window is full a step does not predict, so its
  // box is still that of the sample it localised, at the time before its step.
  const int window_size = obs_.settings.window_size;
  // With window_size 3, samples 0 and 1 keep their own data_row; sample 2 is still static but gets
  // data_row 3; sample 3 is the first dynamic one.
  const bool predicted = sample >= window_size - 1;
  estimate_row row;
  row.step = static_cast<int>(rows_.size());
  row.dynamic = sample >= window_size;
  row.localised_row = sample;
  row.data_row = predicted ? sample + 1 : sample;
  row.time = predicted ? time : time_before_;
  row.state = state;
  // Outliers come as places in the window, oldest reading first: with sample 7 and window_size 3,
  // place 0 is data row 5 and place 2 is row 7.
  const step_outcome& outcome = obs_.last_step;
  row.paved = outcome.paved;
  row.budget = outcome.budget;
  row.paving = outcome.paving;
  row.reset = outcome.reset;
  // The window ends with the sample just localised.
  for (const int place : outcome.outliers)
    row.outlier_rows.push_back(sample - window_size + 1 + place);
  if (step_times_)
    row.wall_time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - step_start_).count();
  rows_.push_back(std::move(row));
  steps_.push_back({obs_.last_step.localised, obs_.window_range.back(), obs_.window_beam.back(),
                    obs_.window_turn_rate.back(), obs_.window_speed.back(), obs_.window_dt.back(),
                    obs_.last_step.reset});
  // Saved only after the row is built, since an unpredicted row takes the time before its own
  // step: 0 for sample 0.
  time_before_ = time;
  status_relay::step_done(sample, count, time, state);
}

void estimate_recorder::finish(bool lost) {
  if (!rows_.empty()) rows_.back().lost = lost;
}

void write_estimate_table(std::ostream& out, const std::vector<estimate_row>& rows,
                          bool step_times) {
  out.imbue(std::locale::classic());
  out << estimate_table_header;
  if (step_times) out << ',' << step_time_column;
  out << ',' << version_column << '\n';
  const std::string version = version_word();
  for (const estimate_row& r : rows) {
    std::string line = std::to_string(r.step) + ',' + (r.dynamic ? "dynamic" : "static") + ',' +
                       std::to_string(r.localised_row) + ',' + std::to_string(r.data_row) + ',' +
                       shortest_text(r.time);
    for (int k = 1; k <= 3; ++k) {
      const interval& c = r.state[k];
      // An empty coordinate still writes both its commas, so the columns after it stay in place.
      line += ',' + (c.isempty ? std::string() : shortest_text(c.inf)) + ',' +
              (c.isempty ? std::string() : shortest_text(c.sup));
    }
    line += r.lost ? ",1," : ",0,";
    line += (r.paved ? "1," : "0,") + std::to_string(r.paving.splits) + ',' +
            std::to_string(r.budget) + ',' + std::to_string(r.paving.contractions) + ',' +
            std::to_string(r.paving.kept) + ',' + outlier_rows_text(r.outlier_rows) +
            (r.reset ? ",1" : ",0");
    if (step_times) line += ',' + shortest_text(r.wall_time);
    out << line << ',' << version << '\n';
  }
}

std::vector<estimate_row> smoothed_rows(const std::vector<estimate_row>& rows,
                                        const std::vector<localised_step>& steps,
                                        const observer_settings& s, const observer_map& map,
                                        bool guaranteed) {
  const std::vector<box> smoothed = smooth(steps, s, map, guaranteed);
  std::vector<estimate_row> out = rows;
  for (std::size_t i = 0; i < out.size(); ++i) {
    estimate_row& r = out[i];
    // A predicted box bounds the pose at the next step's sample, which that step localised.
    const std::size_t k = r.data_row == r.localised_row ? i : i + 1;
    // The last predicted row has no later step to take a box from, and a reset at step k cuts the
    // link to the row before it; both keep their own box.
    if (k >= steps.size() || (k != i && steps[k].reset)) continue;
    box narrowed(3);
    for (int c = 1; c <= 3; ++c) narrowed[c] = Inter(r.state[c], smoothed[k][c]);
    // Boxes that do not meet would leave an empty row, so the row's own box stands.
    if (!narrowed.is_empty()) r.state = narrowed;
  }
  return out;
}
