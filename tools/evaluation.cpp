/*
 * Measures how often a mission's logged boxes hold the true pose and how wide they are. evaluate
 * folds the steps into one set of counts and widths, which evaluation_table prints, while
 * step_table writes one CSV row per step. Both walks look up the true pose through truth_of and
 * apply the same inside and heading_inside tests, so a change to one of these helpers moves the
 * summary and the rows together. A step whose true pose is missing ends either walk with an
 * exception.
 */
#include "tools/evaluation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "files/build_version.h"
#include "tools/number_text.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;

// Both bounds count as inside. The empty flag comes first, so the bounds of an empty interval are
// not looked at.
bool inside(const logged_interval& i, double v) { return !i.empty && i.lo <= v && v <= i.hi; }

// Works on its own copy, since it sorts. No widths give three zeros; an even count takes the mean
// of the two middle widths as the median.
width_summary summarise(std::vector<double> widths) {
  if (widths.empty()) return {};
  std::sort(widths.begin(), widths.end());
  const std::size_t n = widths.size();
  const double median = n % 2 ? widths[n / 2] : (widths[n / 2 - 1] + widths[n / 2]) / 2;
  // Nine tenths of n rounded up, less one for the index: n = 10 gives 99 / 10 - 1 = 8, the ninth
  // smallest, and n = 11 gives 108 / 10 - 1 = 9, the tenth. n = 1 gives 0, so the index stays in
  // range.
  const std::size_t p90 = (9 * n + 9) / 10 - 1;
  return {median, widths[p90], widths.back()};
}

std::string percent(int part, int whole) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  // The 100.0 makes the division one of doubles: 1 of 3 gives 33.3 %. A whole of 0 gives 0.0 %
  // instead of a division by zero.
  out << (whole ? 100.0 * part / whole : 0.0) << " %";
  return out.str();
}
}  // namespace

namespace {
const true_pose& truth_of(const logged_step& step, const std::vector<true_pose>& truth,
                          int window_size) {
  // The returned reference points into truth, so it must not outlive that vector.
  const int k = truth_sample(step, window_size);
  if (k < 0 || k >= static_cast<int>(truth.size()))
    throw std::runtime_error("the log's line for sample " + std::to_string(step.sample) +
                             " needs the true pose at sample " + std::to_string(k) +
                             ", which the truth does not hold");
  return truth[k];
}

std::string bound_text(const logged_interval& i, double bound) {
  return i.empty ? std::string() : shortest_text(bound);
}

// The fields of step_diagnostics_header, each after a comma.
std::string diagnostics_text(const step_diagnostics& d) {
  std::string rows;
  for (const int row : d.outliers) rows += (rows.empty() ? "" : ";") + std::to_string(row);
  // The leading comma lets the caller append this straight after the widths. Outliers 3 and 7
  // become the single field 3;7, and none leaves that field empty, so the number of fields stays
  // the same.
  return std::string(d.paved ? ",1," : ",0,") + std::to_string(d.splits) + ',' +
         std::to_string(d.budget) + ',' + std::to_string(d.contractions) + ',' +
         std::to_string(d.pieces) + ',' + rows + (d.reset ? ",1" : ",0");
}
}  // namespace

int truth_sample(const logged_step& step, int window_size) {
  // With a window of 10, sample 8 is compared with truth 8 but sample 9 with truth 10, so no step
  // asks for truth 9 and the last full step needs one truth sample beyond its own.
  return step.sample < window_size - 1 ? step.sample : step.sample + 1;
}

bool heading_inside(const logged_interval& h, double heading) {
  if (h.empty) return false;
  // The whole turn that brings the heading closest above the lower bound.
  const double turns = std::ceil((h.lo - heading) / two_pi);
  // For the interval [6.2, 6.4] and heading 0.1, 6.1 / two_pi rounds up to 1 turn and 6.383 lies
  // inside. The two further tests cover rounding: a heading right on the lower bound may be
  // carried one turn too far, and the unshifted heading is free of the error of adding turns.
  const double shifted = heading + turns * two_pi;
  return inside(h, shifted) || inside(h, shifted - two_pi) || inside(h, heading);
}

evaluation evaluate(const mission_log& log, const std::vector<true_pose>& truth, int window_size) {
  evaluation e;
  e.lost = log.lost;
  std::vector<double> wx, wy, wh;
  for (const logged_step& step : log.steps) {
    const true_pose& p = truth_of(step, truth, window_size);
    ++e.steps;
    ++(step.dynamic ? e.dynamic_steps : e.static_steps);
    const bool in_x = inside(step.x, p.x), in_y = inside(step.y, p.y);
    const bool in_h = heading_inside(step.heading, p.heading);
    e.x_contained += in_x;
    e.y_contained += in_y;
    e.heading_contained += in_h;
    // The three coordinates are counted apart above, but a step counts as contained only when all
    // three hold. first_miss is set once, since a sample number from 0 ends the test for a
    // negative value.
    if (in_x && in_y && in_h)
      ++e.contained;
    else if (e.first_miss < 0)
      e.first_miss = step.sample;
    if (step.empty()) {
      ++e.empty_steps;
    } else if (step.sample >= window_size - 1) {
      // The three lists grow together, so the size of one is the count for all.
      wx.push_back(step.x.width());
      wy.push_back(step.y.width());
      wh.push_back(step.heading.width());
    }
  }
  e.measured_steps = static_cast<int>(wx.size());
  e.x = summarise(wx);
  e.y = summarise(wy);
  e.heading = summarise(wh);
  return e;
}

std::string evaluation_table(const std::string& title, const evaluation& e) {
  std::ostringstream out;
  out << title << "\n";
  out << "  logged steps        " << e.steps << " (" << e.static_steps << " static, "
      << e.dynamic_steps << " dynamic)\n";
  out << "  true pose in box    " << e.contained << " of " << e.steps << ", "
      << percent(e.contained, e.steps) << " (heading up to whole turns)\n";
  out << "    x / y / heading   " << percent(e.x_contained, e.steps) << " / "
      << percent(e.y_contained, e.steps) << " / " << percent(e.heading_contained, e.steps) << "\n";
  if (e.first_miss >= 0) out << "  first miss          line of sample " << e.first_miss << "\n";
  if (e.empty_steps) out << "  empty boxes         " << e.empty_steps << "\n";
  out << "  widths over " << e.measured_steps << " steps with a full window\n";
  out << "                      median      max\n";
  out.setf(std::ios::fixed);
  out.precision(4);
  // A stream forgets its width after one output, so it is set again before each number; fixed and
  // the precision stay set from above.
  auto row = [&](const char* name, const width_summary& w) {
    out << "    " << name;
    out.width(10);
    out << w.median << "  ";
    out.width(7);
    out << w.max << "\n";
  };
  row("x              ", e.x);
  row("y              ", e.y);
  row("heading        ", e.heading);
  out << "  lost (No solution)  " << (e.lost ? "yes" : "no") << "\n";
  return out.str();
}

std::string step_table(const mission_log& log, const std::vector<true_pose>& truth,
                       int window_size) {
  std::ostringstream out;
  out << step_table_header;
  if (log.diagnosed) out << ',' << step_diagnostics_header;
  if (log.timed) out << ",wall_time_s";
  out << ",tavorin_version\n";
  const std::string version = version_word();
  for (std::size_t n = 0; n < log.steps.size(); ++n) {
    const logged_step& step = log.steps[n];
    const true_pose& p = truth_of(step, truth, window_size);
    const bool in_x = inside(step.x, p.x), in_y = inside(step.y, p.y);
    const bool in_h = heading_inside(step.heading, p.heading);
    // The log keeps lost as one flag for the whole run, so only the last row carries it, which is
    // also the only place where parse_estimate_table accepts it.
    const bool last = n + 1 == log.steps.size();
    out << n << ',' << (step.dynamic ? "dynamic" : "static") << ',' << step.sample << ','
        << truth_sample(step, window_size) << ',' << shortest_text(p.time);
    for (const logged_interval* c : {&step.x, &step.y, &step.heading})
      out << ',' << bound_text(*c, c->lo) << ',' << bound_text(*c, c->hi);
    out << ',' << (last && log.lost) << ',' << shortest_text(p.x) << ',' << shortest_text(p.y)
        << ',' << shortest_text(p.heading) << ',' << in_x << ',' << in_y << ',' << in_h << ','
        << (in_x && in_y && in_h);
    for (const logged_interval* c : {&step.x, &step.y, &step.heading})
      out << ',' << (c->empty ? std::string() : shortest_text(c->width()));
    // These optional fields must follow the same conditions and order as the header above, or the
    // rows shift against their column names.
    if (log.diagnosed) out << diagnostics_text(step.did);
    if (log.timed) out << ',' << shortest_text(step.did.wall_time);
    out << ',' << version << '\n';
  }
  return out.str();
}
