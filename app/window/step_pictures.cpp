/*
 * Replays what a step kept as still pictures, one function per pane. Each hands its drawing steps
 * to one helper, which sets up a canvas of the pane's fixed pixel size and a frame over the
 * caller's world ranges, so a narrower range zooms in at the same picture size. Later strokes
 * cover earlier ones, so the order of the drawing calls matters.
 */
#include "app/window/step_pictures.h"

#include <algorithm>

#include "app/qimage_canvas.h"
#include "plot/mission_drawings.h"
#include "plot/paving_drawing.h"

namespace {
box flat_box(double x_lo, double x_hi, double y_lo, double y_hi) {
  box b(2);
  b[1] = interval(x_lo, x_hi);
  b[2] = interval(y_lo, y_hi);
  return b;
}

QImage picture_of(pane_index pane, const world_ranges& r,
                  const std::function<void(Repere&)>& draw) {
  const pane_layout& p = pane_layouts[pane];
  qimage_canvas canvas(p.width, p.height);
  Repere frame(canvas, r.x_lo, r.x_hi, r.y_lo, r.y_hi);
  draw(frame);
  // QImage::copy() is deep, so the picture shares no pixels with the canvas, which ends with this
  // call.
  return canvas.image().copy();
}
}  // namespace

QImage paving_picture(const kept_step& step, const observer_map& map, const world_ranges& r) {
  return picture_of(pane_sivia, r, [&](Repere& frame) {
    draw_map(frame, map);
    // Leaves before the hull too: a step whose pieces gave way shows the map alone, even if its
    // localised box is known.
    if (!step.has_pieces) return;
    paving_drawing drawing(frame);
    for (const drawn_piece& p : step.pieces) {
      const box b = flat_box(p.x_lo, p.x_hi, p.y_lo, p.y_hi);
      if (p.kept)
        drawing.piece_kept(b);
      else
        drawing.piece_taken(b);
    }
    if (!step.localised.is_empty()) drawing.result(step.localised);
  });
}

QImage trace_picture(const std::vector<std::array<double, 2>>& centres, const observer_map& map,
                     const kept_step* chosen, const world_ranges& r) {
  return picture_of(pane_xy, r, [&](Repere& frame) {
    for (const auto& c : centres) frame.draw_box_around(c[0], c[1], clGray, 0.05, 0.05);
    draw_map(frame, map);
    if (chosen && !chosen->localised.is_empty())
      frame.draw_projection_outline(chosen->localised, clRed, psSolid, 1, 2, 2);
  });
}

QImage diagram_picture(const std::vector<kept_reading>& window, const std::vector<int>& outliers,
                       const world_ranges& r) {
  return picture_of(pane_diagramme, r, [&](Repere& frame) {
    for (int i = 0; i < static_cast<int>(window.size()); ++i) {
      const bool left_out = std::find(outliers.begin(), outliers.end(), i) != outliers.end();
      const colour c = left_out ? clFuchsia : clRed;
      // Both beams start at the vehicle: for a range of 2.9 to 3.1 the thin one shows alone only
      // over the last 0.2.
      draw_vehicle(frame, 0, 0, 0, window[i].beam, window[i].range_lo, c, 2);
      draw_vehicle(frame, 0, 0, 0, window[i].beam, window[i].range_hi, c, 1);
    }
  });
}
