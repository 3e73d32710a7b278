// What each report of a localisation step draws, checked against tables written from what
// the reports are meant to draw, not against a listing the drawing code wrote: into which
// pane, which shapes in which order, with which pen and brush, and where the shapes stand.
// Every report is driven alone, with a small observer state made by hand, onto fresh
// recording panes; a pane the report has no business with must receive no call at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plot/pane_drawing.h"
#include "support/boxes.h"
#include "support/recorded_panes.h"
#include "support/recording_canvas.h"

namespace {

// A state after two localisations in the 9 by 5 room with one pillar: the estimate centred
// on (3.2, 2.1) heading 0.5, the trail's two poses, and a window of two readings whose
// beams are those of the trail.
observer fixture_observer() {
  observer obs;
  obs.map.add_circle(6.5, 3.5, 0.5);
  obs.map.add_walls({{0, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}});
  obs.elapsed_time = 2.5;
  obs.state = pose_box({3, 3.4}, {2, 2.2}, {0.4, 0.6});
  obs.trail_x = {2.0, 3.2};
  obs.trail_y = {1.5, 2.1};
  obs.trail_heading = {0.3, 0.5};
  obs.trail_beam = {1.0, -2.0};
  obs.trail_range = {2.5, 3.0};
  obs.window_dt = {0.14, 0.14};
  obs.window_turn_rate = {0, 0};
  obs.window_speed = {0, 0};
  obs.window_beam = {1.0, -2.0};
  obs.window_range = {interval(2.4, 2.6), interval(2.9, 3.1)};
  return obs;
}
constexpr double fixture_reading = 0.2;  // the heading reading handed to estimate

// A piece of the paving, inside the position pane.
const box fixture_piece = pose_box({1, 2}, {1, 3}, {0.5, 1.5});

struct report_case {
  const char* name;
  void (*report)(pane_drawing&, const observer&);
};
const report_case sample = {"sample", [](pane_drawing& d, const observer&) { d.sample(2.5, 3); }};
const report_case estimate = {
    "estimate", [](pane_drawing& d, const observer& o) { d.estimate(o, fixture_reading); }};
const report_case trail = {"trail", [](pane_drawing& d, const observer& o) { d.trail(o); }};
const report_case window = {"window", [](pane_drawing& d, const observer& o) { d.window(o); }};
const report_case step_end = {"step_end",
                              [](pane_drawing& d, const observer& o) { d.step_end(o); }};
const report_case piece_taken = {"paving piece_taken", [](pane_drawing& d, const observer&) {
                                   d.paving().piece_taken(fixture_piece);
                                 }};
const report_case piece_kept = {"paving piece_kept", [](pane_drawing& d, const observer&) {
                                  d.paving().piece_kept(fixture_piece);
                                }};
const report_case result = {
    "paving result", [](pane_drawing& d, const observer&) { d.paving().result(fixture_piece); }};

// --- Which shapes, with which pen and brush ---

// clear: a rectangle over the whole pane; its pen width is not looked at, since it paints
// every pixel white whatever the width.
enum class shape { clear, line, ellipse, rectangle };

// A line has no brush; this is no colour of the panes.
constexpr colour no_brush = 0xFFFFFFFF;

struct drawn {
  pane_index pane;
  shape kind;
  colour pen;
  int width;
  colour brush;
};

// The panes' colours by name, any other as its 0xBBGGRR value.
std::string name_of(colour c) {
  const std::pair<colour, const char*> names[] = {
      {clBlack, "black"}, {clWhite, "white"}, {clRed, "red"},       {clBlue, "blue"},
      {clGreen, "green"}, {clGray, "grey"},   {clPurple, "purple"}, {clFuchsia, "fuchsia"}};
  for (const auto& [value, name] : names)
    if (value == c) return name;
  std::ostringstream os;
  os << std::hex << c;
  return os.str();
}

// "line pen purple width 1", "ellipse pen red width 1 brush red", "clear pen white brush
// white".
std::string text(const drawn& d) {
  static const char* const kinds[] = {"clear", "line", "ellipse", "rectangle"};
  std::string t = std::string(kinds[static_cast<int>(d.kind)]) + " pen " + name_of(d.pen);
  if (d.kind != shape::clear) t += " width " + std::to_string(d.width);
  if (d.brush != no_brush) t += " brush " + name_of(d.brush);
  return t;
}

using drawing = std::vector<drawn>;

drawing operator+(drawing a, const drawing& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

drawing clear(pane_index p) { return {{p, shape::clear, clWhite, 0, clWhite}}; }
drawing line(pane_index p, colour c, int width) { return {{p, shape::line, c, width, no_brush}}; }
// A filled disc of one colour, with the pen one pixel wide as every line leaves it.
drawing dot(pane_index p, colour c) { return {{p, shape::ellipse, c, 1, c}}; }
// The four sides of a box, solid and one pixel wide.
drawing outline(pane_index p, colour c) {
  return line(p, c, 1) + line(p, c, 1) + line(p, c, 1) + line(p, c, 1);
}
// The fixture's map: the pillar as a white disc edged blue 2, then the four walls blue 2.
drawing map_on(pane_index p) {
  return drawing{{p, shape::ellipse, clBlue, 2, clWhite}} + line(p, clBlue, 2) +
         line(p, clBlue, 2) + line(p, clBlue, 2) + line(p, clBlue, 2);
}
// A pose with its beam: the beam, the body black 3 wide, the red nose.
drawing vehicle(pane_index p, colour beam, int width) {
  return line(p, beam, width) + line(p, clBlack, 3) + dot(p, clRed);
}

// What the canvas received, in the table's terms.
drawn as_drawn(pane_index p, const canvas_call& k, const canvas& pane) {
  const canvas_settings& s = k.settings;
  if (k.op == canvas_op::line_to) return {p, shape::line, s.pen_colour, s.pen_width, no_brush};
  const bool covers = k.op == canvas_op::rectangle && k.a <= 0 && k.b <= 0 &&
                      k.c >= pane.client_width() && k.d >= pane.client_height();
  if (covers) return {p, shape::clear, s.pen_colour, 0, s.brush_colour};
  const shape kind = k.op == canvas_op::ellipse ? shape::ellipse : shape::rectangle;
  return {p, kind, s.pen_colour, s.pen_width, s.brush_colour};
}

TEST(PaneDrawingReports, EachReportDrawsItsShapesIntoItsPanes) {
  const pane_index sivia = pane_sivia, trail_pane = pane_chenille, diagram = pane_diagramme;
  struct drawing_case {
    report_case report;
    drawing shapes;  // across the panes; in order within each pane
  };
  const drawing_case cases[] = {
      {sample, dot(pane_d, clBlack)},
      {estimate, clear(trail_pane) + line(trail_pane, clPurple, 1) +
                     line(trail_pane, clFuchsia, 2) + line(trail_pane, clFuchsia, 2) +
                     line(trail_pane, clGreen, 1)},
      // The older pose's beam green, the newest one's red; the expected range boxed in grey.
      {trail, map_on(trail_pane) + vehicle(trail_pane, clGreen, 1) + vehicle(trail_pane, clRed, 1) +
                  outline(pane_d, clGray)},
      // Each reading thick to its lower bound and thin to its upper one, then the trail's
      // expected beams.
      {window, clear(diagram) + vehicle(diagram, clRed, 2) + vehicle(diagram, clRed, 1) +
                   vehicle(diagram, clRed, 2) + vehicle(diagram, clRed, 1) +
                   vehicle(diagram, clGreen, 2) + vehicle(diagram, clGreen, 2)},
      {step_end, map_on(pane_xy) + outline(pane_xy, clGray) + clear(sivia) + map_on(sivia) +
                     line(pane_x, clGray, 1) + line(pane_y, clGray, 1) +
                     line(pane_theta, clGray, 1)},
      {piece_taken, outline(sivia, clBlue)},
      {piece_kept, {{sivia, shape::rectangle, clRed, 1, clRed}}},
      {result, outline(sivia, clGreen)},
  };
  for (const drawing_case& k : cases) {
    SCOPED_TRACE(k.report.name);
    recorded_panes panes;
    pane_drawing drawing(panes.frames);
    k.report.report(drawing, fixture_observer());
    for (int i = 0; i < pane_count; ++i) {
      const pane_index p = static_cast<pane_index>(i);
      const recording_canvas& pane = *panes.canvases[p];
      std::vector<std::string> expected, got;
      for (const drawn& d : k.shapes)
        if (d.pane == p) expected.push_back(text(d));
      for (const canvas_call& call : pane.shapes()) {
        got.push_back(text(as_drawn(p, call, pane)));
        EXPECT_EQ(call.settings.pen_style, psSolid) << pane_layouts[p].file;
      }
      EXPECT_EQ(got, expected) << pane_layouts[p].file;
      if (expected.empty()) {
        EXPECT_TRUE(pane.calls.empty()) << pane_layouts[p].file << " was touched";
      }
    }
  }
}

// --- Where the shapes stand ---

// Panes of 1000 pixels square for [0, 10] by [0, 10], a hundred pixels a unit, so that a
// shape a few hundredths of a unit off its place shows.
struct magnified_panes {
  std::array<std::unique_ptr<recording_canvas>, pane_count> canvases;
  frame_set frames;
  magnified_panes() {
    for (int i = 0; i < pane_count; ++i) {
      canvases[i] = std::make_unique<recording_canvas>(1000, 1000);
      frames[i] = Repere(*canvases[i], 0, 10, 0, 10);
    }
  }
};

struct point {
  double x, y;
};
// Shapes first to first + count - 1 of a pane, together, reach from corner a to corner b
// of a world rectangle: a line its two ends, a disc or a box its corners. A dot's radius is
// in pixels, so its size in pixels is exact wherever it stands: size, unless it is 0.
struct span {
  pane_index pane;
  int first, count;
  point a, b;
  int size = 0;
};

span ray(pane_index p, int index, double x, double y, double direction, double length) {
  return {
      p, index, 1, {x, y}, {x + length * std::cos(direction), y + length * std::sin(direction)}};
}
// A box outline of four sides around (x, y).
span mark(pane_index p, int first, double x, double y, double half_x, double half_y) {
  return {p, first, 4, {x - half_x, y - half_y}, {x + half_x, y + half_y}};
}
// A dot of a radius in pixels, a hundredth of a unit each.
span dot_at(pane_index p, int index, double x, double y, int radius) {
  const double r = radius / 100.0;
  return {p, index, 1, {x - r, y - r}, {x + r, y + r}, 2 * radius};
}
// A vertical bar at time t.
span bar(pane_index p, int index, double t, const interval& I) {
  return {p, index, 1, {t, I.inf}, {t, I.sup}};
}

TEST(PaneDrawingReports, ShapesStandWhereTheReportPlacesThem) {
  const observer o = fixture_observer();
  const double xm = 3.2, ym = 2.1, hm = 0.5, t = o.elapsed_time;  // the state's centre
  const pane_index trail_pane = pane_chenille, diagram = pane_diagramme;
  struct place_case {
    report_case report;
    std::vector<span> spans;
  };
  // On the trail pane and the trace pane the map's five shapes come first. A pose is drawn
  // as three shapes, its beam first: from the pose along its heading plus its beam angle, as
  // long as its range; the diagram draws them in the vehicle's frame, from the origin.
  const place_case cases[] = {
      {sample, {dot_at(pane_d, 0, 2.5, 3, 3)}},
      {estimate,
       {ray(trail_pane, 1, xm, ym, hm, 1), ray(trail_pane, 2, xm, ym, hm - fixture_reading, 1),
        ray(trail_pane, 3, 1, 1, hm - fixture_reading, 1),
        ray(trail_pane, 4, 1, 1, fixture_reading, 1)}},
      {trail,
       {mark(pane_d, 0, t, o.trail_range.back(), 0.05, 0.2),
        ray(trail_pane, 5, 2.0, 1.5, 0.3 + 1.0, 2.5), ray(trail_pane, 8, 3.2, 2.1, 0.5 - 2.0, 3)}},
      {window,
       {ray(diagram, 1, 0, 0, 1.0, 2.4), ray(diagram, 4, 0, 0, 1.0, 2.6),
        ray(diagram, 7, 0, 0, -2.0, 2.9), ray(diagram, 10, 0, 0, -2.0, 3.1),
        ray(diagram, 13, 0, 0, 1.0, 2.5), ray(diagram, 16, 0, 0, -2.0, 3.0)}},
      {step_end,
       {mark(pane_xy, 5, xm, ym, 0.05, 0.05), bar(pane_x, 0, t, o.state[1]),
        bar(pane_y, 0, t, o.state[2]), bar(pane_theta, 0, t, o.state[3])}},
  };
  for (const place_case& k : cases) {
    SCOPED_TRACE(k.report.name);
    magnified_panes panes;
    pane_drawing drawing(panes.frames);
    k.report.report(drawing, o);
    for (const span& s : k.spans) {
      SCOPED_TRACE(std::string(pane_layouts[s.pane].file) + " from shape " +
                   std::to_string(s.first));
      const std::vector<canvas_call> shapes = panes.canvases[s.pane]->shapes();
      ASSERT_LE(s.first + s.count, static_cast<int>(shapes.size()));
      long long left = shapes[s.first].a, right = left, top = shapes[s.first].b, bottom = top;
      for (int i = s.first; i < s.first + s.count; ++i) {
        const canvas_call& c = shapes[i];
        left = std::min({left, c.a, c.c}), right = std::max({right, c.a, c.c});
        top = std::min({top, c.b, c.d}), bottom = std::max({bottom, c.b, c.d});
      }
      // Pixels are whole, so a place is good to one pixel.
      const Repere& f = panes.frames[s.pane];
      EXPECT_NEAR(left, f.column(std::min(s.a.x, s.b.x)), 1);
      EXPECT_NEAR(right, f.column(std::max(s.a.x, s.b.x)), 1);
      EXPECT_NEAR(top, f.row(std::max(s.a.y, s.b.y)), 1);
      EXPECT_NEAR(bottom, f.row(std::min(s.a.y, s.b.y)), 1);
      if (s.size > 0) {
        EXPECT_EQ(right - left, s.size);
        EXPECT_EQ(bottom - top, s.size);
      }
    }
  }
}

}  // namespace
