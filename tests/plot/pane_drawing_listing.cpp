// pane-drawing-listing: prints the listing of every call the nine panes receive over the
// first steps of the tiny reference mission, the text tests/data/golden/pane-drawing.txt
// keeps. scripts/update-golden.sh writes it there; this program writes no file. Exits with 1,
// printing nothing, when the steps did not all localise.
#include <iostream>

#include "support/pane_listing.h"

int main() {
  const tiny_mission_drawing drawn = draw_tiny_mission();
  if (drawn.trail_poses != 3) {
    std::cerr << "pane-drawing-listing: the trail holds " << drawn.trail_poses
              << " poses, not 3: a full window did not localise\n";
    return 1;
  }
  std::cout << drawn.listing;
  return std::cout.flush() ? 0 : 1;
}
