// A mission replayed onto the nine panes and saved: the run, then the pictures beside the
// log. The window replays onto the panes it shows, the command line onto off-screen panes
// of the same sizes. A run that completes leaves info.txt, the nine bitmaps (and the
// copies and table asked for) in place together; one that fails leaves the output as it
// was, or, when moving the finished files in fails part-way, takes back those already
// moved, so that the output never mixes two runs.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "app/qimage_canvas.h"
#include "mission/mission.h"

// The nine panes in pane order, each of its pane's size and white until drawn on.
using pane_set = std::array<std::unique_ptr<qimage_canvas>, pane_count>;

pane_set make_panes();

// Binds frames[i] to panes[i] with pane i's world ranges, horizontal range first, as
// every run starts.
void bind_frames(frame_set& frames, pane_set& panes);

struct replay_options {
  std::filesystem::path input_folder = ".";   // observer.txt and data.txt
  std::filesystem::path output_folder = ".";  // info.txt and the pictures; made when missing
  bool png = false;                           // PNG copies of the nine bitmaps, same base names
  std::filesystem::path csv;                  // the table of estimates; empty for none
};

// The table's columns, one row per logged estimate; an empty coordinate has empty fields.
inline constexpr const char* estimate_table_header =
    "sample,phase,time,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup";

// Binds m's frames to panes, runs the mission of options.input_folder on them and writes
// info.txt, the bitmaps in save order, then the PNG copies, into options.output_folder,
// and the table to options.csv. Throws input_error on bad input and std::runtime_error (a
// std::filesystem::filesystem_error among them) when the output cannot be written.
run_summary replay(const replay_options& options, mission& m, pane_set& panes,
                   mission_status& status);

// The same on fresh off-screen panes.
run_summary run_headless(const replay_options& options, mission_status& status);
