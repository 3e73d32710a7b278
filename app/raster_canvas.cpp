#include "app/raster_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

#include "app/bmp_file.h"
#include "app/png_file.h"

namespace {
std::uint32_t to_rgb(colour c) {
  return 0xFF000000u | static_cast<std::uint32_t>(red_of(c)) << 16 |
         static_cast<std::uint32_t>(green_of(c)) << 8 | static_cast<std::uint32_t>(blue_of(c));
}

constexpr int pen_clear = 5;
constexpr int brush_clear = 1;
// The largest ellipse traced here; Qt's tracing of larger ones was never compared with it.
constexpr long long largest_traced_ellipse = 4096;

// The corners of a rectangle or ellipse in either order, widened so that no difference
// of two of them can overflow.
struct corners {
  long long left, top, right, bottom;
  corners(int x1, int y1, int x2, int y2)
      : left(std::min(x1, x2)),
        top(std::min(y1, y2)),
        right(std::max(x1, x2)),
        bottom(std::max(y1, y2)) {}
  long long width() const { return right - left; }
  long long height() const { return bottom - top; }
};

// Where a wide pen is sampled within a pixel, relative to its centre.
constexpr double tie_x = 1.0 / 1024, tie_y = 1.0 / 2048;

// A closed range of columns, empty when lo > hi.
struct span {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  static span all() {
    return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  }
  bool empty() const { return lo > hi; }
  void add(double l, double h) { lo = std::min(lo, l), hi = std::max(hi, h); }
  void meet(span s) { lo = std::max(lo, s.lo), hi = std::min(hi, s.hi); }
};

// The x with lo <= c x + k <= hi.
span solve_between(double c, double k, double lo, double hi) {
  if (c == 0) return lo <= k && k <= hi ? span::all() : span{};
  const double a = (lo - k) / c, b = (hi - k) / c;
  return {std::min(a, b), std::max(a, b)};
}

// Steps from the start of a thin line until the step along the shorter axis reaches k,
// for a line of `steps` pixels that moves `rise` pixels along that axis.
long long first_step_reaching(long long k, long long steps, long long rise) {
  if (k <= 0) return 0;
  if (rise == 0) return steps;
  // The step at i is floor((2 i rise + steps) / (2 steps)); it reaches k once
  // 2 i rise >= (2k - 1) steps. Far ends need more than 64 bits here.
  const __int128 need = static_cast<__int128>(2 * k - 1) * steps;
  const __int128 i = (need + 2 * rise - 1) / (2 * rise);
  return static_cast<long long>(std::min<__int128>(i, steps));
}
}  // namespace

raster_canvas::raster_canvas(int width, int height)
    : own_pixels_(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), 0xFFFFFFFFu),
      width_(width),
      height_(height),
      pen_colour_(to_rgb(clBlack)),
      brush_colour_(to_rgb(clWhite)) {}

raster_canvas::raster_canvas(int width, int height, pixels_elsewhere)
    : width_(width),
      height_(height),
      pen_colour_(to_rgb(clBlack)),
      brush_colour_(to_rgb(clWhite)) {}

void raster_canvas::set_pen_colour(colour c) { pen_colour_ = to_rgb(c); }
void raster_canvas::set_pen_style(int style) { pen_visible_ = style != pen_clear; }
void raster_canvas::set_pen_width(int width) { pen_width_ = std::max(width, 1); }
void raster_canvas::set_brush_colour(colour c) { brush_colour_ = to_rgb(c); }
void raster_canvas::set_brush_style(int style) { brush_visible_ = style != brush_clear; }

void raster_canvas::fill(long long left, long long top, long long right, long long bottom,
                         std::uint32_t c) {
  const long long l = std::max(left, 0LL), r = std::min<long long>(right, width_);
  const long long t = std::max(top, 0LL), b = std::min<long long>(bottom, height_);
  if (l >= r || t >= b) return;
  for (long long y = t; y < b; ++y)
    std::fill(pixels_ + y * width_ + l, pixels_ + y * width_ + r, c);
}

void raster_canvas::rectangle(int left, int top, int right, int bottom) {
  const corners r(left, top, right, bottom);
  if (r.width() == 0 || r.height() == 0) return;
  pixels_ = pixels_to_paint();
  if (!pen_visible_) {
    if (brush_visible_) fill(r.left, r.top, r.right, r.bottom, brush_colour_);
    return;
  }
  const long long w = pen_width_;
  if (r.width() <= 2 * w || r.height() <= 2 * w) {
    fill(r.left, r.top, r.right, r.bottom, pen_colour_);
    return;
  }
  if (brush_visible_) fill(r.left + w, r.top + w, r.right - w, r.bottom - w, brush_colour_);
  fill(r.left, r.top, r.right, r.top + w, pen_colour_);
  fill(r.left, r.bottom - w, r.right, r.bottom, pen_colour_);
  fill(r.left, r.top + w, r.left + w, r.bottom - w, pen_colour_);
  fill(r.right - w, r.top + w, r.right, r.bottom - w, pen_colour_);
}

bool raster_canvas::paints_ellipse(int left, int top, int right, int bottom, int pen_style,
                                   int pen_width) {
  const corners r(left, top, right, bottom);
  if (r.width() <= 2 || r.height() <= 2) return true;
  return (pen_style == pen_clear || pen_width <= 1) &&
         std::max(r.width(), r.height()) <= largest_traced_ellipse;
}

void raster_canvas::ellipse(int left, int top, int right, int bottom) {
  const corners r(left, top, right, bottom);
  if (r.width() == 0 || r.height() == 0) return;
  pixels_ = pixels_to_paint();
  if (r.width() <= 2 || r.height() <= 2) {
    if (pen_visible_)
      fill(r.left, r.top, r.right, r.bottom, pen_colour_);
    else if (brush_visible_)
      fill(r.left, r.top, r.right, r.bottom, brush_colour_);
    return;
  }
  const long long reach = pen_width_;
  if (r.right + reach < 0 || r.bottom + reach < 0 || r.left - reach > width_ ||
      r.top - reach > height_)
    return;
  if (paints_ellipse(left, top, right, bottom, pen_visible_ ? 0 : pen_clear, pen_width_))
    midpoint_ellipse(r.left, r.top, r.width() - 1, r.height() - 1);
  else
    other_ellipse(r.left, r.top, r.right, r.bottom);
}

void raster_canvas::other_ellipse(long long, long long, long long, long long) { left_out_ = true; }

void raster_canvas::move_to(int x, int y) { position_ = {x, y}; }

void raster_canvas::line_to(int x, int y) {
  const point end{x, y};
  if (pen_visible_ && end != position_) {
    pixels_ = pixels_to_paint();
    if (pen_width_ == 1)
      thin_line(position_, end);
    else
      wide_line(position_, end);
  }
  position_ = end;
}

void raster_canvas::thin_line(point from, point to) {
  const long long dx = to.x - from.x;
  const long long dy = to.y - from.y;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long steps = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long rise = x_major ? std::llabs(dy) : std::llabs(dx);
  const long long major_dir = (x_major ? dx : dy) > 0 ? 1 : -1;
  const long long minor_dir = (x_major ? dy : dx) >= 0 ? 1 : -1;
  const long long major0 = x_major ? from.x : from.y;
  const long long minor0 = x_major ? from.y : from.x;
  const long long major_size = x_major ? width_ : height_;
  const long long minor_size = x_major ? height_ : width_;

  // Steps whose pixel lies on the pane: the long axis bounds them directly, the short
  // axis through the first steps that reach its edges.
  long long lo = 0, hi = steps;  // [lo, hi)
  if (major_dir > 0) {
    lo = std::max(lo, -major0);
    hi = std::min(hi, major_size - major0);
  } else {
    lo = std::max(lo, major0 - major_size + 1);
    hi = std::min(hi, major0 + 1);
  }
  const long long off_lo = minor_dir > 0 ? -minor0 : minor0 - minor_size + 1;
  const long long off_hi = minor_dir > 0 ? minor_size - minor0 : minor0 + 1;
  lo = std::max(lo, first_step_reaching(off_lo, steps, rise));
  hi = std::min(hi, first_step_reaching(off_hi, steps, rise));
  if (lo >= hi) return;

  const __int128 numerator = static_cast<__int128>(2 * lo) * rise + steps;
  long long offset = static_cast<long long>(numerator / (2 * steps));
  long long remainder = static_cast<long long>(numerator % (2 * steps));
  for (long long i = lo; i < hi; ++i) {
    const long long major = major0 + major_dir * i, minor = minor0 + minor_dir * offset;
    const long long px = x_major ? major : minor, py = x_major ? minor : major;
    pixels_[py * width_ + px] = pen_colour_;
    remainder += 2 * rise;
    if (remainder >= 2 * steps) {
      remainder -= 2 * steps;
      ++offset;
    }
  }
}

void raster_canvas::wide_line(point from, point to) {
  const double r = pen_width_ / 2.0;
  const double ax = static_cast<double>(from.x), ay = static_cast<double>(from.y);
  const double bx = static_cast<double>(to.x), by = static_cast<double>(to.y);
  const double dx = bx - ax, dy = by - ay;
  const double length = std::hypot(dx, dy);
  const long long first_row =
      std::max(0LL, static_cast<long long>(std::floor(std::min(ay, by) - r)));
  const long long last_row =
      std::min<long long>(height_ - 1, static_cast<long long>(std::ceil(std::max(ay, by) + r)));
  for (long long y = first_row; y <= last_row; ++y) {
    // Each pixel is sampled a hair right of and below its centre, so that an even width,
    // whose edges pass through pixel centres, always gains its extra row above and its
    // extra column to the left.
    const double sy = static_cast<double>(y) + tie_y;
    span along;
    // The round ends.
    for (const auto& [cx, cy] : {std::pair{ax, ay}, std::pair{bx, by}}) {
      const double h2 = r * r - (sy - cy) * (sy - cy);
      if (h2 >= 0) along.add(cx - std::sqrt(h2), cx + std::sqrt(h2));
    }
    // The band between them, in u = x - ax: 0 <= (p - a).d <= |d|^2 and
    // |(p - a) x d| <= r |d|.
    span band = span::all();
    band.meet(solve_between(dx, (sy - ay) * dy, 0, length * length));
    band.meet(solve_between(dy, -(sy - ay) * dx, -r * length, r * length));
    if (!band.empty()) along.add(ax + band.lo, ax + band.hi);
    if (along.empty()) continue;
    const long long l = std::max(0LL, static_cast<long long>(std::ceil(along.lo - tie_x)));
    const long long h =
        std::min<long long>(width_ - 1, static_cast<long long>(std::floor(along.hi - tie_x)));
    if (l <= h) fill(l, y, h + 1, y + 1, pen_colour_);
  }
}

// Qt traces an ellipse with a pen of one pixel or none by the midpoint algorithm over the
// rectangle [left, left + width] by [top, top + height], corners included, one quadrant's
// runs mirrored to the other three, each run the pen's and the row between them the brush's.
void raster_canvas::midpoint_ellipse(long long left, long long top, long long width,
                                     long long height) {
  const double a = static_cast<double>(width) / 2;
  const double b = static_cast<double>(height) / 2;
  double d = b * b - (a * a * b) + 0.25 * a * a;
  long long x = 0;
  long long y = (height + 1) / 2;
  long long start_x = x;
  // Where the outline is flatter than a diagonal: a run of columns per row.
  while (a * a * static_cast<double>(2 * y - 1) > 2 * b * b * static_cast<double>(x + 1)) {
    if (d < 0) {
      d += b * b * static_cast<double>(2 * x + 3);
      ++x;
    } else {
      d += b * b * static_cast<double>(2 * x + 3) + a * a * static_cast<double>(-2 * y + 2);
      ellipse_spans(start_x, y, x - start_x + 1, left, top, width, height);
      start_x = ++x;
      --y;
    }
  }
  ellipse_spans(start_x, y, x - start_x + 1, left, top, width, height);
  // Where it is steeper: one pixel per row.
  const double xh = static_cast<double>(x) + 0.5;
  const double ym = static_cast<double>(y - 1);
  d = b * b * xh * xh + a * a * (ym * ym - b * b);
  const long long min_y = height & 1;
  while (y > min_y) {
    if (d < 0) {
      d += b * b * static_cast<double>(2 * x + 2) + a * a * static_cast<double>(-2 * y + 3);
      ++x;
    } else {
      d += a * a * static_cast<double>(-2 * y + 3);
    }
    --y;
    ellipse_spans(x, y, 1, left, top, width, height);
  }
}

void raster_canvas::ellipse_spans(long long x, long long y, long long length, long long left,
                                  long long top, long long width, long long height) {
  if (length == 0) return;
  const long long mid_x = left + (width + 1) / 2;
  const long long mid_y = top + (height + 1) / 2;
  x += mid_x;
  y = mid_y - y;
  // The runs at the top left and right, then their mirrors at the bottom.
  const long long left_x = mid_x + (mid_x - x) - (length - 1) - (width & 1);
  const long long left_length = std::min(length, x - left_x);
  const long long bottom_y = mid_y + (mid_y - y) - (height & 1);
  const auto run = [this](long long x0, long long count, long long row, std::uint32_t c) {
    fill(x0, row, x0 + count, row + 1, c);
  };
  if (brush_visible_ && left_x + left_length < x) {
    const long long fill_x = left_x + left_length - 1;
    const long long fill_length = std::max(0LL, x - fill_x);
    run(fill_x, fill_length, y, brush_colour_);
    if (y < bottom_y) run(fill_x, fill_length, bottom_y, brush_colour_);
  }
  if (pen_visible_) {
    run(left_x, left_length, y, pen_colour_);
    run(x, length, y, pen_colour_);
    if (y < bottom_y) {
      run(left_x, left_length, bottom_y, pen_colour_);
      run(x, length, bottom_y, pen_colour_);
    }
  }
}

void raster_canvas::save_bmp(const picture_file& file) const {
  write_bmp(file.fd, file.name, pixels_to_save(), width_, height_, width_, saved_dots_per_metre);
}

void raster_canvas::save_png(const picture_file& file) const {
  write_png(file.fd, file.name, pixels_to_save(), width_, height_, width_, saved_dots_per_metre);
}
