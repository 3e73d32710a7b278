// Fuzzes a whole mission: the input is observer.txt, data.txt is a fixed recording of 25
// samples, and the nine frames are bound to panes that draw nothing, so every pixel the
// drawings work out is worked out. A mission is either refused with an input_error that
// names one of the two files and a line it has, before anything is logged, or stopped by
// an estimate_error that names a line of data.txt, or runs its window_size static steps
// and then dynamic steps up to the tenth sample from the end, unless it is lost first,
// which the log's last words say.
//
// The cost of a run grows with the bisection budgets, which observer.txt may set to
// 100000; an input whose budgets pass fuzzed_bisection_cap is skipped (and kept out of the
// corpus), and the short recording bounds the number of steps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "input_error_check.h"
#include "mission/mission.h"
#include "observer/observer_file.h"
#include "plot/frames.h"
#include "plot/pane_drawing.h"
#include "support/statuses.h"

namespace {
constexpr int fuzzed_bisection_cap = 64;

class blank_canvas : public canvas {
 public:
  blank_canvas(int width, int height) : width_(width), height_(height) {}
  void set_pen_colour(colour) override {}
  void set_pen_style(int) override {}
  void set_pen_width(int) override {}
  void set_brush_colour(colour) override {}
  void set_brush_style(int) override {}
  void rectangle(int, int, int, int) override {}
  void ellipse(int, int, int, int) override {}
  void move_to(int, int) override {}
  void line_to(int, int) override {}
  int client_width() const override { return width_; }
  int client_height() const override { return height_; }

 private:
  int width_, height_;
};

std::vector<blank_canvas> layout_sized_panes() {
  std::vector<blank_canvas> panes;
  for (const pane_layout& p : pane_layouts) panes.emplace_back(p.width, p.height);
  return panes;
}

[[noreturn]] void fail(const std::string& what, const std::string& log) {
  std::fprintf(stderr, "%s\nlog:\n%s\n", what.c_str(), log.c_str());
  std::abort();
}

// The fixed recording, copied once into the folder beside each observer.txt.
struct mission_folder {
  fuzz_folder folder{"mission"};
  std::string data_text;

  mission_folder() {
    std::ifstream in(TAVORIN_FUZZ_DATA, std::ios::binary);
    data_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_text.empty()) fail(std::string("cannot read ") + TAVORIN_FUZZ_DATA, "");
    folder.write("data.txt", reinterpret_cast<const std::uint8_t*>(data_text.data()),
                 data_text.size());
  }
  int data_lines() const {
    return line_count(reinterpret_cast<const std::uint8_t*>(data_text.data()), data_text.size());
  }
};

bool too_costly(const std::filesystem::path& observer_txt) {
  try {
    const observer_settings s = read_observer_file(observer_txt).settings;
    return s.static_bisections > fuzzed_bisection_cap ||
           s.dynamic_bisections > fuzzed_bisection_cap;
  } catch (const input_error&) {
    return false;  // the mission refuses it, which costs nothing
  }
}

void check_run(const run_summary& summary, const observer_settings& s, const std::string& log) {
  const int dynamic_end = summary.samples - 10;
  const int dynamic_steps = dynamic_end > s.window_size ? dynamic_end - s.window_size : 0;
  if (summary.static_steps != s.window_size)
    fail(std::to_string(summary.static_steps) + " static steps for a window of " +
             std::to_string(s.window_size),
         log);
  const bool ends_lost = log.size() >= 11 && log.compare(log.size() - 11, 11, "No solution") == 0;
  if (summary.lost != ends_lost)
    fail(std::string("the run says it was ") + (summary.lost ? "" : "not ") + "lost", log);
  if (summary.lost ? summary.dynamic_steps > dynamic_steps : summary.dynamic_steps != dynamic_steps)
    fail(std::to_string(summary.dynamic_steps) + " dynamic steps, " +
             std::to_string(dynamic_steps) + " expected",
         log);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const mission_folder input;
  const std::filesystem::path observer_txt = input.folder.write("observer.txt", data, size);
  if (too_costly(observer_txt)) return -1;

  static std::vector<blank_canvas> panes = layout_sized_panes();
  frame_set frames;
  for (int i = 0; i < pane_count; ++i) frames[i] = pane_frame(i, panes[i]);
  pane_drawing drawing(frames);
  mission m;

  std::ostringstream log;
  silent_status status;
  try {
    m.run.input_folder = input.folder.path();
    const run_summary summary = GO(m, log, status, drawing);
    check_run(summary, m.obs.settings, log.str());
  } catch (const estimate_error& e) {
    check_refusal(e, {{input.folder.path() / "data.txt", input.data_lines()}});
  } catch (const input_error& e) {
    check_refusal(e, {{observer_txt, line_count(data, size)},
                      {input.folder.path() / "data.txt", input.data_lines()}});
    if (!log.str().empty()) fail(std::string("logged before refusing: ") + e.what(), log.str());
  }
  return 0;
}
