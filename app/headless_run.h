// A mission replayed onto the nine panes and saved: the run, then the pictures beside the
// log. The window draws onto the panes it shows as the run goes; the command line records
// the drawing and paints only what shows at the end into panes of the same sizes, or draws
// nothing at all. A run that completes leaves info.txt, the nine bitmaps (and the copies
// and table asked for) in place together; one that fails, or is stopped by a signal
// (app/stop_signals.h), leaves the output as it was, so that the output never mixes two
// runs. Each file is created afresh in the run's own folder (mission/staged_output.h),
// never written through a name or a link that was there.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/raster_pane.h"
#include "mission/mission.h"

struct replay_options {
  std::filesystem::path input_folder = ".";   // observer.txt and data.txt
  std::filesystem::path output_folder = ".";  // info.txt and the pictures; made when missing
  bool png = false;                           // PNG copies of the nine bitmaps, same base names
  std::filesystem::path csv;                  // the table of estimates; empty for none
  bool draw = true;                           // false: no panes and no pictures, the log alone
  int threads = 0;                            // for the estimator; 0 takes the cores available
  bool guaranteed = false;                    // outward rounding: every box a proven enclosure
  // NAME=VALUE overrides of observer.txt's settings, applied in order. With any given, the
  // run also writes the file it ran on, observer.txt with these settings, beside the log.
  std::vector<std::string> settings;
};

// The observer.txt a run with overridden settings ran on; it reads back as the same
// settings and map. It never takes the name observer.txt, which the output folder may hold.
inline constexpr const char* effective_observer_name = "observer.effective.txt";

// The table's columns, one row per logged estimate, in the log's order: step counts the
// estimates from 0; localised_row is the sample of data.txt that the step localised (what
// the log's "i=" shows), both counted from 0 over the sample lines; data_row is the sample
// whose pose the box bounds: localised_row while the window fills, localised_row + 1 from
// the step that fills it on, since the box is then predicted to the next sample; time is
// the mission time of data_row (the time steps summed from sample 0). lost is 1 on the
// row after which the run wrote "No solution", else 0. Numbers are the shortest text that
// reads back as the same double; an empty coordinate has empty fields.
inline constexpr const char* estimate_table_header =
    "step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup,"
    "lost";

// The nine panes in pane order, each of its pane's size.
using pane_refs = std::array<raster_pane*, pane_count>;

// Throws std::runtime_error naming folder unless it is a folder that can be looked into.
void check_mission_folder(const std::filesystem::path& folder);

// Runs the mission of options.input_folder drawing onto panes, with m's frames bound to
// them, and writes info.txt, the bitmaps in save order, then the PNG copies, into
// options.output_folder, and the table to options.csv; options.draw is not looked at.
// Throws input_error on bad input, std::runtime_error when a setting override is not one of
// observer.txt's or breaks its limits, when the mission folder is missing or
// the output cannot be written (before the run when a file cannot be made there), and
// run_stopped when a stop signal came.
run_summary replay(const replay_options& options, mission& m, const pane_refs& panes,
                   mission_status& status);

// Where a run without a window gets the Qt panes for what its own raster cannot paint
// (ellipses with a wide pen) and for PNG copies.
class raster_source {
 public:
  virtual ~raster_source() = default;
  // Panes are going to be wanted: a source that takes long to get ready may start now.
  virtual void prepare() {}
  // A fresh white pane of the given size; may be called from several threads at once.
  virtual std::unique_ptr<raster_pane> make_pane(int width, int height) = 0;
};

// The same with the drawing recorded and, once the run is over, painted and saved: by
// app/raster_canvas.h where it can, else, and for every pane when PNG copies are asked
// for, on panes from qt_panes. With options.draw false, no pane is drawn or made and only
// the log (and the table) is written.
run_summary run_headless(const replay_options& options, mission_status& status,
                         raster_source& qt_panes);

// The counts of a run as the command line's summary and the window's status give them:
// "25 samples, 3 static and 12 dynamic steps".
std::string counts_text(const run_summary& s);
