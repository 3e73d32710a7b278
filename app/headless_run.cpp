#include "app/headless_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/mission_frames.h"
#include "app/printable_text.h"
#include "app/raster_canvas.h"
#include "app/recorded_panes.h"
#include "app/stop_signals.h"
#include "files/staged_output.h"
#include "mission/estimate_table.h"
#include "mission/paving_table.h"
#include "mission/run_json.h"
#include "observer/observer_file.h"
#include "observer/view_tee.h"
#include "plot/pane_drawing.h"

namespace fs = std::filesystem;

namespace {
// Tells the recorded panes of every step done, then passes the step on.
class pane_watcher : public status_relay {
 public:
  pane_watcher(mission_status& next, recorded_panes& panes, const observer& obs)
      : status_relay(next), panes_(panes), obs_(obs) {}

  void step_done(int sample, int count, double time, const box& state) override {
    panes_.step_done(sample, count, obs_.settings.window_size);
    status_relay::step_done(sample, count, time, state);
  }

 private:
  recorded_panes& panes_;
  const observer& obs_;
};

// Stops the run after any step once a stop signal has come (app/stop_signals.h), or once a
// folder it writes into is gone.
class stop_check : public status_relay {
 public:
  stop_check(mission_status& next, const staged_output* staged = nullptr)
      : status_relay(next), staged_(staged) {}

  void step_done(int sample, int count, double time, const box& state) override {
    status_relay::step_done(sample, count, time, state);
    stop_if_signalled();
    if (staged_) staged_->check_folders();
  }

 private:
  const staged_output* staged_;
};

fs::path png_name(const pane_layout& p) { return fs::path(p.file).replace_extension(".png"); }

// The pictures of a run in the order they are moved in: the bitmaps in save order, then
// the PNG copies.
std::vector<fs::path> picture_names(bool draw, bool png) {
  std::vector<fs::path> names;
  if (draw)
    for (const pane_layout& p : pane_layouts) names.emplace_back(p.file);
  if (draw && png)
    for (const pane_layout& p : pane_layouts) names.push_back(png_name(p));
  return names;
}

// Writes the pictures of the run into their files, given in the order of picture_names.
using picture_writer = std::function<void(const std::vector<picture_file>&)>;

// Runs m.run's mission with the log and the table staged, reporting its steps to view, has
// the pictures written, then moves everything in. Every file is made before the run, so
// that one that cannot be written fails at once, not after the whole mission.
run_summary run_staged(mission& m, mission_status& status, localisation_view& view,
                       const picture_writer& write_pictures) {
  const run_record& run = m.run;
  check_mission_folder(run.input_folder);
  std::optional<observer_file> effective;
  if (!run.overrides.empty()) effective = effective_observer(run);
  const run_provenance provenance = provenance_of(run);
  staged_output staged(run.output_folder);
  for (const char* input : {"observer.txt", "data.txt"})
    staged.keep(run.input_folder / input,
                std::string("the mission's ") + input + ", which the run reads");

  // The tables first and the log last, so that a fresh info.txt always stands beside the
  // pictures of the same run; run.json, the run's record, just before it.
  std::ostream* table = run.csv.empty() ? nullptr : &staged.create_at(run.csv).stream();
  std::ostream* smoothed = run.smooth.empty() ? nullptr : &staged.create_at(run.smooth).stream();
  std::optional<paving_table> pieces;
  if (!run.paving.empty()) pieces.emplace(staged.create_at(run.paving).stream(), run.paving_steps);
  std::vector<picture_file> pictures;
  for (const fs::path& name : picture_names(run.draw, run.png)) {
    const staged_file& file = staged.create(name);
    pictures.push_back({file.fd(), file.target()});
  }
  if (effective) {
    staged.create(effective_observer_name).stream()
        << observer_file_text(effective->settings, effective->map,
                              "observer.txt of " + printable(run.input_folder.string()) + " with " +
                                  printable(overrides_text(run.overrides)));
  }
  staged_file& record = staged.create(run_json_name);
  std::ostream& log = staged.create("info.txt").stream();

  estimate_recorder rows(status, m.obs, run.step_times);
  stop_check checked(table || smoothed ? static_cast<mission_status&>(rows) : status, &staged);
  localisation_tee drawn_and_written(view, pieces ? *pieces : no_localisation_view());
  const run_summary summary = GO(m, log, checked, pieces ? drawn_and_written : view);
  rows.finish(summary.lost);
  record.stream() << run_json_text(run, provenance, m.obs.settings, m.obs.threads, summary);
  if (table) write_estimate_table(*table, rows.rows(), run.step_times);
  if (smoothed)
    write_estimate_table(
        *smoothed,
        smoothed_rows(rows.rows(), rows.steps(), m.obs.settings, m.obs.map, run.guaranteed),
        run.step_times);

  write_pictures(pictures);
  stop_if_signalled();
  staged.commit();
  return summary;
}

// Paints one recorded pane and saves it, with its PNG copy when there is one: on a raster of
// its own when that paints all of it, else on a pane from qt_panes. Painting the nine panes
// on several threads at once did not pay: saving the files takes most of the time.
void save_recorded(recorded_panes& panes, int i, raster_source& qt_panes,
                   const std::vector<picture_file>& files) {
  const pane_layout& p = pane_layouts[i];
  const bool png = files.size() > pane_layouts.size();
  const auto save = [&](const raster_pane& pane) {
    pane.save_bmp(files[i]);
    if (png) pane.save_png(files[pane_layouts.size() + i]);
  };
  raster_canvas own(p.width, p.height);
  panes.paint(i, own);
  if (!own.left_out_ellipses()) {
    save(own);
    return;
  }
  const std::unique_ptr<raster_pane> pane = qt_panes.make_pane(p.width, p.height);
  panes.paint(i, *pane);
  save(*pane);
}
}  // namespace

void check_mission_folder(const fs::path& folder) {
  struct stat there {};
  if (::stat(folder.c_str(), &there) != 0)
    throw std::runtime_error(folder.string() + ": the mission folder cannot be read (" +
                             std::strerror(errno) + ")");
  if (!S_ISDIR(there.st_mode))
    throw std::runtime_error(
        folder.string() + ": is not a folder; the mission folder holds observer.txt and data.txt");
}

run_summary replay(const run_record& run, const pane_refs& panes, mission_status& status,
                   localisation_view& watcher) {
  frame_set frames;
  const frame_ranges ranges = mission_frames(run);
  for (int i = 0; i < pane_count; ++i) frames[i] = pane_frame(i, *panes[i], ranges);
  pane_drawing drawing(frames);
  localisation_tee drawn_and_watched(drawing, watcher);
  mission m;
  m.run = run;
  m.run.draw = true;
  return run_staged(m, status, drawn_and_watched, [&](const std::vector<picture_file>& files) {
    for (int i = 0; i < pane_count; ++i) {
      stop_if_signalled();
      panes[i]->save_bmp(files[i]);
      if (run.png) panes[i]->save_png(files[pane_count + i]);
    }
  });
}

run_summary run_headless(const run_record& run, mission_status& status, raster_source& qt_panes) {
  mission m;
  m.run = run;
  if (!run.draw) {
    return run_staged(m, status, no_localisation_view(), [](const std::vector<picture_file>&) {});
  }

  const auto wants_qt = [&qt_panes] { qt_panes.prepare(); };
  const frame_ranges ranges = mission_frames(run);
  auto panes = std::make_unique<recorded_panes>(true, wants_qt, ranges);
  pane_drawing drawing(panes->frames());
  pane_watcher watcher(status, *panes, m.obs);
  return run_staged(m, watcher, drawing, [&](const std::vector<picture_file>& files) {
    if (!panes->complete()) {
      // The run once more, on the same record, with every pane recorded throughout; its
      // log is the same.
      mission again;
      again.run = m.run;
      panes = std::make_unique<recorded_panes>(false, wants_qt, ranges);
      pane_drawing drawing_again(panes->frames());
      std::ostringstream log;
      silent_status silent;
      stop_check checked(silent);
      GO(again, log, checked, drawing_again);
    }
    for (int i = 0; i < pane_count; ++i) {
      stop_if_signalled();
      save_recorded(*panes, i, qt_panes, files);
    }
  });
}
