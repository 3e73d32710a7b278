// A mission replayed onto the nine panes and saved: the run, then the pictures beside the
// log. The window draws onto the panes it shows as the run goes; the command line records
// the drawing and paints only what shows at the end into panes of the same sizes, or draws
// nothing at all. A run that completes leaves info.txt, the nine bitmaps (and the copies
// and table asked for) in place together; one that fails, or is stopped by a signal
// (app/stop_signals.h), leaves the output as it was, so that the output never mixes two
// runs. Each file is created afresh in the run's own folder (files/staged_output.h),
// never written through a name or a link that was there.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/raster_pane.h"
#include "mission/effective_observer.h"
#include "mission/mission.h"
#include "mission/run_record.h"
#include "plot/frames.h"

// The nine panes in pane order, each of its pane's size.
using pane_refs = std::array<raster_pane*, pane_count>;

// Throws std::runtime_error naming folder unless it is a folder that can be looked into.
void check_mission_folder(const std::filesystem::path& folder);

// Runs the mission of run.input_folder drawing onto panes, and writes info.txt, the bitmaps
// in save order, then the PNG copies, into run.output_folder, and the table to run.csv;
// run.draw is not looked at. Throws input_error on bad input, std::runtime_error when a
// setting override is not one of observer.txt's or breaks its limits, when the mission
// folder is missing or the output cannot be written (before the run when a file cannot be
// made there), and run_stopped when a stop signal came. watcher hears every step as the
// panes' drawing does.
run_summary replay(const run_record& run, const pane_refs& panes, mission_status& status,
                   localisation_view& watcher = no_localisation_view());

// Where a run without a window gets the Qt panes for what its own raster cannot paint
// (ellipses with a wide pen).
class raster_source {
 public:
  virtual ~raster_source() = default;
  // Panes are going to be wanted: a source that takes long to get ready may start now.
  virtual void prepare() {}
  // A fresh white pane of the given size; may be called from several threads at once.
  virtual std::unique_ptr<raster_pane> make_pane(int width, int height) = 0;
};

// The same with the drawing recorded and, once the run is over, painted and saved, PNG
// copies included: by app/raster_canvas.h where it can, else on panes from qt_panes. With
// run.draw false, no pane is drawn or made and only the log (and the table) is written.
run_summary run_headless(const run_record& run, mission_status& status, raster_source& qt_panes);
