/*
 * Records the panes as a run draws them and replays a recording onto a raster target when asked.
 * After each step the count of full covers decides whether a pane's frame is unbound, and near the
 * end unbound frames get a new recording. A pane that was ever unbound counts as complete only
 * once its new recording has been covered.
 */
#include "app/recorded_panes.h"

#include <utility>

#include "app/raster_canvas.h"
#include "mission/mission.h"

namespace {
// A pane is left undrawn once this many steps in a row have covered it whole, and drawn
// again for this many steps at the end.
constexpr int wiped_steps_to_skip = 2;
constexpr int steps_drawn_at_end = 2;
}  // namespace

// A recorded pane that tells whenever it records an ellipse its own raster cannot paint.
class recorded_panes::watched_canvas : public recorded_canvas {
 public:
  watched_canvas(int width, int height, const std::function<void()>& wants_qt)
      : recorded_canvas(width, height), wants_qt_(wants_qt) {}

  void ellipse(int left, int top, int right, int bottom) override {
    if (!raster_canvas::paints_ellipse(left, top, right, bottom, pen_style(), pen_width()))
      wants_qt_();
    recorded_canvas::ellipse(left, top, right, bottom);
  }

 private:
  // A reference to the owner's member, which outlives the panes because it is declared before
  // them.
  const std::function<void()>& wants_qt_;
};

recorded_panes::recorded_panes(bool skip_wiped, std::function<void()> wants_qt,
                               const frame_ranges& ranges)
    : ranges_(ranges), skip_wiped_(skip_wiped), wants_qt_(std::move(wants_qt)) {
  for (int i = 0; i < pane_count; ++i) bind(i);
}

// Defined here, where watched_canvas is a complete type that the unique_ptrs can delete.
recorded_panes::~recorded_panes() = default;

void recorded_panes::paint(int i, raster_pane& target) { panes_[i]->replay(target); }

void recorded_panes::bind(int i) {
  const pane_layout& p = pane_layouts[i];
  panes_[i] = std::make_unique<watched_canvas>(p.width, p.height, wants_qt_);
  frames_[i] = pane_frame(i, *panes_[i], ranges_);
  covers_seen_[i] = 0;
  wiped_steps_[i] = 0;
}

void recorded_panes::step_done(int sample, int count, int window_size) {
  if (!skip_wiped_) return;
  const int last = localised_samples(count, window_size) - 1;
  // With last = 99 this first holds after sample 97 (98 > 97), so a pane bound then is drawn for
  // samples 98 and 99.
  const bool end_is_near = sample + 1 > last - steps_drawn_at_end;
  for (int i = 0; i < pane_count; ++i) {
    if (!frames_[i].image) {
      if (end_is_near) bind(i);
      continue;
    }
    const std::size_t covers = panes_[i]->covers();
    // Several covers within one step count as one wiped step, and a step without any starts the
    // count again.
    wiped_steps_[i] = covers > covers_seen_[i] ? wiped_steps_[i] + 1 : 0;
    covers_seen_[i] = covers;
    if (wiped_steps_[i] >= wiped_steps_to_skip && !end_is_near) {
      frames_[i] = Repere();
      skipped_[i] = true;
    }
  }
}

bool recorded_panes::complete() const {
  for (int i = 0; i < pane_count; ++i)
    if (skipped_[i] && (!frames_[i].image || panes_[i]->covers() == 0)) return false;
  return true;
}
