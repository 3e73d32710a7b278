// The nine panes of a mission as recording canvases of the panes' sizes, bound to frames
// with the panes' world ranges, as every run starts; and the listing of every call each
// pane received.
#pragma once

#include <array>
#include <memory>
#include <sstream>
#include <string>

#include "plot/frames.h"
#include "support/recording_canvas.h"

struct recorded_panes {
  std::array<std::unique_ptr<recording_canvas>, pane_count> canvases;
  frame_set frames;

  recorded_panes() {
    for (int i = 0; i < pane_count; ++i) {
      const pane_layout& p = pane_layouts[i];
      canvases[i] = std::make_unique<recording_canvas>(p.width, p.height);
      frames[i] = pane_frame(i, *canvases[i]);
    }
  }

  // Each pane's file name on a "# " line, then its calls, one a line.
  std::string listing() const {
    std::ostringstream out;
    for (int i = 0; i < pane_count; ++i) {
      out << "# " << pane_layouts[i].file << "\n";
      for (const canvas_call& call : canvases[i]->calls) out << call << "\n";
    }
    return out.str();
  }
};
