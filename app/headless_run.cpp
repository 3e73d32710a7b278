#include "app/headless_run.h"

#include <charconv>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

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

fs::path partial_name(const fs::path& file) {
  fs::path p = file;
  p += ".part";
  return p;
}
}  // namespace

pane_set make_panes() {
  pane_set panes;
  for (int i = 0; i < pane_count; ++i)
    panes[i] = std::make_unique<qimage_canvas>(pane_layouts[i].width, pane_layouts[i].height);
  return panes;
}

void bind_frames(frame_set& frames, pane_set& panes) {
  for (int i = 0; i < pane_count; ++i) {
    const pane_layout& p = pane_layouts[i];
    frames[i] = Repere(*panes[i], p.x_lo, p.x_hi, p.y_lo, p.y_hi);
  }
}

run_summary replay(const replay_options& options, mission& m, pane_set& panes,
                   mission_status& status) {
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

  bind_frames(m.frames, panes);
  table_writer rows(status, table, m.obs);
  mission_status& reporter = options.csv.empty() ? status : rows;
  const run_summary summary = GO(m, options.input_folder, log, reporter);
  log.close();
  if (!log) throw std::runtime_error((output / log_name).string() + ": writing failed");

  std::vector<fs::path> pictures;
  for (int i = 0; i < pane_count; ++i) {
    const fs::path name = pane_layouts[i].file;
    panes[i]->save_bmp(staged.staged(name));
    pictures.push_back(name);
  }
  if (options.png) {
    for (int i = 0; i < pane_count; ++i) {
      const fs::path name = fs::path(pane_layouts[i].file).replace_extension(".png");
      panes[i]->save_png(staged.staged(name));
      pictures.push_back(name);
    }
  }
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

run_summary run_headless(const replay_options& options, mission_status& status) {
  pane_set panes = make_panes();
  mission m;
  return replay(options, m, panes, status);
}
