#include "app/headless_run.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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
    out_ << sample << ',' << (sample < obs_.window_size ? "static" : "dynamic") << ','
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

// The files of one run, written under temporary names (most of them in a folder of the
// run's own inside the output folder) and moved to their final names together at the
// end. Whatever has not been moved when this goes away is removed.
class staged_output {
 public:
  explicit staged_output(const fs::path& output_folder) {
    std::error_code ec;
    created_output_ = fs::create_directories(output_folder, ec);
    if (ec)
      throw std::runtime_error(output_folder.string() + ": cannot be created (" + ec.message() +
                               ")");
    output_ = output_folder;
    folder_ = output_folder / (".tavorin-run-" + std::to_string(::getpid()));
    fs::remove_all(folder_, ec);
    if (!fs::create_directory(folder_, ec) || ec) {
      const std::string why = ec ? ec.message() : "a leftover run folder is in the way";
      clean_up();
      throw std::runtime_error(output_folder.string() + ": cannot be written (" + why + ")");
    }
  }
  ~staged_output() { clean_up(); }
  staged_output(const staged_output&) = delete;
  staged_output& operator=(const staged_output&) = delete;

  const fs::path& folder() const { return folder_; }
  void add(fs::path written, fs::path target) {
    moves_.emplace_back(std::move(written), std::move(target));
  }

  // Moves the files in the order they were added. When a move fails, the files already
  // moved are removed again, so that the output never mixes two runs.
  void commit() {
    try {
      for (; moved_ < moves_.size(); ++moved_)
        fs::rename(moves_[moved_].first, moves_[moved_].second);
      committed_ = true;
    } catch (...) {
      std::error_code ignored;
      for (std::size_t k = 0; k < moved_; ++k) fs::remove(moves_[k].second, ignored);
      throw;
    }
  }

 private:
  // A failed run also takes back the output folder it created, which is then empty.
  void clean_up() {
    std::error_code ignored;
    for (std::size_t k = moved_; k < moves_.size(); ++k) fs::remove(moves_[k].first, ignored);
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    if (created_output_ && !committed_) fs::remove(output_, ignored);
  }

  fs::path output_, folder_;
  bool created_output_ = false;
  bool committed_ = false;
  std::vector<std::pair<fs::path, fs::path>> moves_;
  std::size_t moved_ = 0;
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

run_summary run_headless(const headless_options& options, mission_status& status) {
  const fs::path& output = options.paths.output_folder;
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

  pane_set panes = make_panes();
  mission m;
  bind_frames(m.frames, panes);

  table_writer rows(status, table, m.obs);
  mission_status& reporter = options.csv.empty() ? status : rows;
  const run_summary summary = GO(m, {options.paths.input_folder, staged.folder()}, reporter);

  std::vector<std::pair<fs::path, fs::path>> pictures;
  for (int i = 0; i < pane_count; ++i) {
    const fs::path name = pane_layouts[i].file;
    panes[i]->save_bmp(staged.folder() / name);
    pictures.emplace_back(staged.folder() / name, output / name);
  }
  if (options.png) {
    for (int i = 0; i < pane_count; ++i) {
      const fs::path name = fs::path(pane_layouts[i].file).replace_extension(".png");
      panes[i]->save_png(staged.folder() / name);
      pictures.emplace_back(staged.folder() / name, output / name);
    }
  }
  if (table.is_open()) {
    table.close();
    if (!table) throw std::runtime_error(options.csv.string() + ": writing failed");
  }

  // The table was added first; the pictures follow, and the log comes last, so that a
  // fresh info.txt always stands beside the pictures of the same run.
  for (auto& [written, target] : pictures) staged.add(std::move(written), std::move(target));
  staged.add(staged.folder() / "info.txt", output / "info.txt");
  staged.commit();
  return summary;
}
