/*
 * Turns drawing calls into a list of shapes, each holding its own copy of the settings. The
 * drawing methods go through add(), which sweeps out repeats once the list has grown enough; a
 * solid rectangle over the whole pane empties the list first. replay() sweeps again, then sends
 * the target a setting or a move just where it differs from the last one sent.
 */
#include "plot/recorded_canvas.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// The repeats are looked for once the shapes kept outgrow this, then whenever they have
// doubled since: panes that a full clear keeps short are never swept.
constexpr std::size_t first_sweep = 4096;

template <class T>
std::uint64_t hash_of(const T& value) {
  static_assert(sizeof(T) % sizeof(std::uint32_t) == 0);
  std::uint32_t words[sizeof(T) / sizeof(std::uint32_t)];
  std::memcpy(words, &value, sizeof words);
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (std::uint32_t w : words) h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
  // Multiplying carries bits upward only, while the table index is taken from the low bits; the
  // shift folds the high bits back into them.
  return h ^ (h >> 29);
}
}  // namespace

recorded_canvas::recorded_canvas(int width, int height)
    : width_(width), height_(height), next_sweep_(first_sweep) {}

void recorded_canvas::add(shape_kind kind, int a, int b, int c, int d) {
  if (shapes_.size() >= next_sweep_) {
    forget_repeats();
    // With 3000 shapes left the next sweep comes at 6000; with 1000 left it comes at 4096.
    next_sweep_ = std::max(first_sweep, 2 * shapes_.size());
  }
  shapes_.push_back({kind, a, b, c, d, settings_});
}

void recorded_canvas::rectangle(int left, int top, int right, int bottom) {
  const bool covers_pane = std::min(left, right) <= 0 && std::min(top, bottom) <= 0 &&
                           std::max(left, right) >= width_ && std::max(top, bottom) >= height_;
  if (covers_pane && settings_.brush_style == bsSolid) {
    shapes_.clear();
    ++covers_;
  }
  add(shape_kind::rectangle, left, top, right, bottom);
}

void recorded_canvas::ellipse(int left, int top, int right, int bottom) {
  add(shape_kind::ellipse, left, top, right, bottom);
}

void recorded_canvas::line_to(int x, int y) {
  add(shape_kind::line, pen_x_, pen_y_, x, y);
  pen_x_ = x;
  pen_y_ = y;
}

void recorded_canvas::forget_repeats() {
  // From the last shape back, a shape already seen later is painted over by that copy. The
  // table holds indices plus one, zero for a free slot.
  const std::size_t n = shapes_.size();
  // A power of two lets the mask wrap the probe, and having over twice as many slots as shapes
  // leaves a free one to end each search: 3 shapes get 8 slots.
  const std::size_t slots = std::bit_ceil(2 * n + 1);
  std::vector<std::uint32_t> table(slots, 0);
  std::vector<bool> repeated(n, false);
  for (std::size_t i = n; i-- > 0;) {
    std::size_t slot = hash_of(shapes_[i]) & (slots - 1);
    while (table[slot] != 0 && !(shapes_[table[slot] - 1] == shapes_[i]))
      slot = (slot + 1) & (slots - 1);
    if (table[slot] != 0)
      repeated[i] = true;
    else
      table[slot] = static_cast<std::uint32_t>(i + 1);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!repeated[i]) shapes_[kept++] = shapes_[i];
  shapes_.resize(kept);
}

void recorded_canvas::replay(canvas& target) {
  forget_repeats();
  pen_and_brush set;
  // Sending the defaults makes set true of the target, whatever it held before, so that bring_to
  // can compare against it.
  target.set_pen_colour(set.pen_colour);
  target.set_pen_style(set.pen_style);
  target.set_pen_width(set.pen_width);
  target.set_brush_colour(set.brush_colour);
  target.set_brush_style(set.brush_style);
  const auto bring_to = [&target, &set](const pen_and_brush& s) {
    if (s.pen_colour != set.pen_colour) target.set_pen_colour(s.pen_colour);
    if (s.pen_style != set.pen_style) target.set_pen_style(s.pen_style);
    if (s.pen_width != set.pen_width) target.set_pen_width(s.pen_width);
    if (s.brush_colour != set.brush_colour) target.set_brush_colour(s.brush_colour);
    if (s.brush_style != set.brush_style) target.set_brush_style(s.brush_style);
    set = s;
  };
  // A fresh canvas's pen position is not known, so the first line always moves there.
  bool placed = false;
  int x = 0, y = 0;
  for (const shape& s : shapes_) {
    bring_to(s.settings);
    switch (s.kind) {
      case shape_kind::rectangle:
        target.rectangle(s.a, s.b, s.c, s.d);
        break;
      case shape_kind::ellipse:
        target.ellipse(s.a, s.b, s.c, s.d);
        break;
      case shape_kind::line:
        // A run of joined lines needs one move: after a line from (0, 0) to (5, 5), one starting
        // at (5, 5) follows on directly.
        if (!placed || x != s.a || y != s.b) target.move_to(s.a, s.b);
        target.line_to(s.c, s.d);
        placed = true;
        x = s.c;
        y = s.d;
        break;
    }
  }
  // Settings and moves made after the last shape are stored in no shape, so they are passed on
  // here.
  bring_to(settings_);
  target.move_to(pen_x_, pen_y_);
}
