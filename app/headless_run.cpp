#include "app/headless_run.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/raster_canvas.h"
#include "app/recorded_panes.h"
#include "mission/staged_output.h"

namespace fs = std::filesystem;

namespace {
// Text that reads back as the very same double: 17 significant digits, "." always.
std::string exact_text(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 17);
  return std::string(text, result.ptr);
}

// Writes one row of the estimate table per step, then passes the step on.
class table_writer : public mission_status {
 public:
  table_writer(mission_status& next, std::ostream& out, const observer& obs)
      : next_(next), out_(out), obs_(obs) {}

  void show(const std::string& text, bool repaint) override { next_.show(text, repaint); }
  char decimal_point() const override { return next_.decimal_point(); }

  void step_done(int sample, int count, double time, const box& state) override {
    // The static phase lasts window_size samples; the observer holds the run's value
    // from the first step on.
    out_ << sample << ',' << (sample < obs_.settings.window_size ? "static" : "dynamic") << ','
         << exact_text(time);
    for (int k = 1; k <= 3; ++k) {
      const interval& c = state[k];
      out_ << ',' << (c.isempty ? "" : exact_text(c.inf)) << ','
           << (c.isempty ? "" : exact_text(c.sup));
    }
    out_ << '\n';
    next_.step_done(sample, count, time, state);
  }

 private:
  mission_status& next_;
  std::ostream& out_;
  const observer& obs_;
};

// Tells the recorded panes of every step done, then passes the step on.
class pane_watcher : public mission_status {
 public:
  pane_watcher(mission_status& next, recorded_panes& panes, const observer& obs)
      : next_(next), panes_(panes), obs_(obs) {}

  void show(const std::string& text, bool repaint) override { next_.show(text, repaint); }
  char decimal_point() const override { return next_.decimal_point(); }

  void step_done(int sample, int count, double time, const box& state) override {
    panes_.step_done(sample, count, obs_.settings.window_size);
    next_.step_done(sample, count, time, state);
  }

 private:
  mission_status& next_;
  recorded_panes& panes_;
  const observer& obs_;
};

class silent_status : public mission_status {
 public:
  void show(const std::string&, bool) override {}
};

fs::path partial_name(const fs::path& file) {
  fs::path p = file;
  p += ".part";
  return p;
}

fs::path png_name(const pane_layout& p) { return fs::path(p.file).replace_extension(".png"); }

// The pictures of a run in the order they are moved in: the bitmaps in save order, then
// the PNG copies.
std::vector<fs::path> picture_names(bool png) {
  std::vector<fs::path> names;
  for (const pane_layout& p : pane_layouts) names.emplace_back(p.file);
  if (png)
    for (const pane_layout& p : pane_layouts) names.push_back(png_name(p));
  return names;
}

// Writes the pictures of the run under their staged names and returns their names.
using picture_writer = std::function<std::vector<fs::path>(const staged_output&)>;

// Runs the mission with the log and the table staged, has the pictures written, then moves
// everything in.
run_summary run_staged(const replay_options& options, mission& m, mission_status& status,
                       const picture_writer& write_pictures) {
  const fs::path& output = options.output_folder;
  staged_output staged(output);

  // The table is opened before the run so that a path that cannot be written fails at
  // once, not after the whole mission.
  std::ofstream table;
  if (!options.csv.empty()) {
    const fs::path partial = partial_name(options.csv);
    table.open(partial, std::ios::out | std::ios::trunc);
    if (!table) throw std::runtime_error(options.csv.string() + ": cannot be opened for writing");
    staged.add(partial, options.csv);
    table.imbue(std::locale::classic());
    table << estimate_table_header << '\n';
  }

  const fs::path log_name = "info.txt";
  std::ofstream log(staged.staged(log_name), std::ios::out | std::ios::trunc);
  if (!log)
    throw std::runtime_error((output / log_name).string() + ": cannot be opened for writing");

  m.threads = options.threads;
  table_writer rows(status, table, m.obs);
  mission_status& reporter = options.csv.empty() ? status : rows;
  const run_summary summary = GO(m, options.input_folder, log, reporter);
  log.close();
  if (!log) throw std::runtime_error((output / log_name).string() + ": writing failed");

  const std::vector<fs::path> pictures = write_pictures(staged);
  if (table.is_open()) {
    table.close();
    if (!table) throw std::runtime_error(options.csv.string() + ": writing failed");
  }

  // The table was added first; the pictures follow, and the log comes last, so that a
  // fresh info.txt always stands beside the pictures of the same run.
  for (const fs::path& name : pictures) staged.add(name);
  staged.add(log_name);
  staged.commit();
  return summary;
}

// Paints one recorded pane and saves it: on a raster of its own when that paints all of
// it, else on a pane from qt_panes. Painting the nine panes on several threads at once did
// not pay: saving the files takes most of the time.
void save_recorded(recorded_panes& panes, int i, raster_source& qt_panes, bool png,
                   const staged_output& staged) {
  const pane_layout& p = pane_layouts[i];
  if (!png) {
    raster_canvas own(p.width, p.height);
    panes.paint(i, own);
    if (!own.left_out_ellipses()) {
      own.save_bmp(staged.staged(p.file));
      return;
    }
  }
  const std::unique_ptr<raster_pane> pane = qt_panes.make_pane(p.width, p.height);
  panes.paint(i, *pane);
  pane->save_bmp(staged.staged(p.file));
  if (png) pane->save_png(staged.staged(png_name(p)));
}
}  // namespace

run_summary replay(const replay_options& options, mission& m, const pane_refs& panes,
                   mission_status& status) {
  for (int i = 0; i < pane_count; ++i) {
    const pane_layout& p = pane_layouts[i];
    m.frames[i] = Repere(*panes[i], p.x_lo, p.x_hi, p.y_lo, p.y_hi);
  }
  return run_staged(options, m, status, [&](const staged_output& staged) {
    for (int i = 0; i < pane_count; ++i) panes[i]->save_bmp(staged.staged(pane_layouts[i].file));
    if (options.png)
      for (int i = 0; i < pane_count; ++i)
        panes[i]->save_png(staged.staged(png_name(pane_layouts[i])));
    return picture_names(options.png);
  });
}

run_summary run_headless(const replay_options& options, mission_status& status,
                         raster_source& qt_panes) {
  mission m;
  if (!options.draw)
    return run_staged(options, m, status,
                      [](const staged_output&) { return std::vector<fs::path>{}; });

  if (options.png) qt_panes.prepare();
  const auto wants_qt = [&qt_panes] { qt_panes.prepare(); };
  auto panes = std::make_unique<recorded_panes>(m.frames, true, wants_qt);
  pane_watcher watcher(status, *panes, m.obs);
  return run_staged(options, m, watcher, [&](const staged_output& staged) {
    if (!panes->complete()) {
      // The run once more with every pane recorded throughout; its log is the same.
      mission again;
      again.threads = options.threads;
      panes = std::make_unique<recorded_panes>(again.frames, false, wants_qt);
      std::ostringstream log;
      silent_status silent;
      GO(again, options.input_folder, log, silent);
    }
    for (int i = 0; i < pane_count; ++i) save_recorded(*panes, i, qt_panes, options.png, staged);
    return picture_names(options.png);
  });
}
