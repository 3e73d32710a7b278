#include "app/qimage_canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {
QRgb to_rgb(colour c) { return qRgb(red_of(c), green_of(c), blue_of(c)); }

constexpr int pen_clear = 5;
constexpr int brush_clear = 1;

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

// 100 dots per inch, what an image made without a screen records.
constexpr int saved_dots_per_metre = 3937;

void save_as(const QImage& image, const std::filesystem::path& file, const char* format) {
  if (!image.save(QString::fromStdString(file.string()), format))
    throw std::runtime_error(file.string() + ": cannot be written");
}
}  // namespace

qimage_canvas::qimage_canvas(int width, int height)
    : image_(width, height, QImage::Format_RGB32),
      pen_colour_(to_rgb(clBlack)),
      brush_colour_(to_rgb(clWhite)) {
  image_.fill(Qt::white);
  // The resolution written into the files is fixed, whatever screen the program runs on, so
  // that the window and the command line save the same bytes.
  image_.setDotsPerMeterX(saved_dots_per_metre);
  image_.setDotsPerMeterY(saved_dots_per_metre);
}

void qimage_canvas::set_pen_colour(colour c) { pen_colour_ = to_rgb(c); }
void qimage_canvas::set_pen_style(int style) { pen_visible_ = style != pen_clear; }
void qimage_canvas::set_pen_width(int width) { pen_width_ = std::max(width, 1); }
void qimage_canvas::set_brush_colour(colour c) { brush_colour_ = to_rgb(c); }
void qimage_canvas::set_brush_style(int style) { brush_visible_ = style != brush_clear; }

void qimage_canvas::fill(long long left, long long top, long long right, long long bottom, QRgb c) {
  const long long l = std::max(left, 0LL), r = std::min<long long>(right, image_.width());
  const long long t = std::max(top, 0LL), b = std::min<long long>(bottom, image_.height());
  if (l >= r || t >= b) return;
  for (long long y = t; y < b; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)));
    std::fill(row + l, row + r, c);
  }
}

void qimage_canvas::rectangle(int left, int top, int right, int bottom) {
  const corners r(left, top, right, bottom);
  if (r.width() == 0 || r.height() == 0) return;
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

void qimage_canvas::ellipse(int left, int top, int right, int bottom) {
  const corners r(left, top, right, bottom);
  if (r.width() == 0 || r.height() == 0) return;
  if (r.width() <= 2 || r.height() <= 2) {
    if (pen_visible_)
      fill(r.left, r.top, r.right, r.bottom, pen_colour_);
    else if (brush_visible_)
      fill(r.left, r.top, r.right, r.bottom, brush_colour_);
    return;
  }
  const long long reach = pen_width_;
  if (r.right + reach < 0 || r.bottom + reach < 0 || r.left - reach > image_.width() ||
      r.top - reach > image_.height())
    return;
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (pen_visible_)
    p.setPen(QPen(QColor(pen_colour_), pen_width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  else
    p.setPen(Qt::NoPen);
  p.setBrush(brush_visible_ ? QBrush(QColor(brush_colour_)) : QBrush(Qt::NoBrush));
  // A one-pixel pen on a rectangle of width w covers w + 1 columns.
  p.drawEllipse(QRectF(static_cast<double>(r.left), static_cast<double>(r.top),
                       static_cast<double>(r.width() - 1), static_cast<double>(r.height() - 1)));
}

void qimage_canvas::move_to(int x, int y) { position_ = QPoint(x, y); }

void qimage_canvas::line_to(int x, int y) {
  const QPoint end(x, y);
  if (pen_visible_ && end != position_) {
    if (pen_width_ == 1)
      thin_line(position_, end);
    else
      wide_line(position_, end);
  }
  position_ = end;
}

void qimage_canvas::thin_line(QPoint from, QPoint to) {
  const long long dx = static_cast<long long>(to.x()) - from.x();
  const long long dy = static_cast<long long>(to.y()) - from.y();
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long steps = x_major ? std::llabs(dx) : std::llabs(dy);
  const long long rise = x_major ? std::llabs(dy) : std::llabs(dx);
  const long long major_dir = (x_major ? dx : dy) > 0 ? 1 : -1;
  const long long minor_dir = (x_major ? dy : dx) >= 0 ? 1 : -1;
  const long long major0 = x_major ? from.x() : from.y();
  const long long minor0 = x_major ? from.y() : from.x();
  const long long major_size = x_major ? image_.width() : image_.height();
  const long long minor_size = x_major ? image_.height() : image_.width();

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
  uchar* bits = image_.bits();
  const long long stride = image_.bytesPerLine();
  for (long long i = lo; i < hi; ++i) {
    const long long major = major0 + major_dir * i, minor = minor0 + minor_dir * offset;
    const long long px = x_major ? major : minor, py = x_major ? minor : major;
    reinterpret_cast<QRgb*>(bits + py * stride)[px] = pen_colour_;
    remainder += 2 * rise;
    if (remainder >= 2 * steps) {
      remainder -= 2 * steps;
      ++offset;
    }
  }
}

void qimage_canvas::wide_line(QPoint from, QPoint to) {
  const double r = pen_width_ / 2.0;
  const double ax = from.x(), ay = from.y(), bx = to.x(), by = to.y();
  const double dx = bx - ax, dy = by - ay;
  const double length = std::hypot(dx, dy);
  const long long first_row =
      std::max(0LL, static_cast<long long>(std::floor(std::min(ay, by) - r)));
  const long long last_row = std::min<long long>(
      image_.height() - 1, static_cast<long long>(std::ceil(std::max(ay, by) + r)));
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
    const long long h = std::min<long long>(image_.width() - 1,
                                            static_cast<long long>(std::floor(along.hi - tie_x)));
    if (l <= h) fill(l, y, h + 1, y + 1, pen_colour_);
  }
}

void qimage_canvas::refresh() {
  if (refresh_hook_) refresh_hook_();
}

void qimage_canvas::save_bmp(const std::filesystem::path& file) const {
  save_as(image_, file, "BMP");
}

void qimage_canvas::save_png(const std::filesystem::path& file) const {
  save_as(image_, file, "PNG");
}
