/*
 * Passes each event of a paving on to the frame as a drawing call, with coordinates 1 and 2 of the
 * box as x and y.
 */
#include "plot/paving_drawing.h"

void paving_drawing::started(const box&) { frame_.refresh(); }

void paving_drawing::piece_taken(const box& piece) {
  frame_.draw_projection_outline(piece, clBlue, psSolid, 1, 2, 1);
}

void paving_drawing::piece_kept(const box& piece) {
  frame_.draw_projection(piece, clRed, clRed, bsSolid, 1, 2);
}

void paving_drawing::result(const box& hull) {
  frame_.draw_projection_outline(hull, clGreen, psSolid, 1, 2, 1);
}
