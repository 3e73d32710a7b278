/*
 * Collects drawing in a recording and paints it later into a picture that can be shown or saved.
 * hand_over() moves the recording into a slot behind handed_lock_; bring_up_to_date() empties the
 * slot into the picture, with paint_lock_ held by its caller. The recording itself has no lock, so
 * drawing, starting afresh and saving must not overlap, while copy_if_changed() may run beside
 * them. Where both locks are needed, paint_lock_ is taken first.
 */
#include "app/window/live_pane.h"

#include <cstring>
#include <utility>

live_pane::live_pane(int width, int height)
    : width_(width), height_(height), picture_(width, height) {
  recorded_ = fresh_recording();
}

// A recording that goes on from the settings and the pen position in force.
std::unique_ptr<recorded_canvas> live_pane::fresh_recording() const {
  auto r = std::make_unique<recorded_canvas>(width_, height_);
  r->set_pen_colour(settings_.pen_colour);
  r->set_pen_style(settings_.pen_style);
  r->set_pen_width(settings_.pen_width);
  r->set_brush_colour(settings_.brush_colour);
  r->set_brush_style(settings_.brush_style);
  r->move_to(settings_.x, settings_.y);
  return r;
}

void live_pane::set_pen_colour(colour c) {
  settings_.pen_colour = c;
  recorded_->set_pen_colour(c);
}
void live_pane::set_pen_style(int style) {
  settings_.pen_style = style;
  recorded_->set_pen_style(style);
}
void live_pane::set_pen_width(int width) {
  settings_.pen_width = width;
  recorded_->set_pen_width(width);
}
void live_pane::set_brush_colour(colour c) {
  settings_.brush_colour = c;
  recorded_->set_brush_colour(c);
}
void live_pane::set_brush_style(int style) {
  settings_.brush_style = style;
  recorded_->set_brush_style(style);
}
void live_pane::rectangle(int left, int top, int right, int bottom) {
  recorded_->rectangle(left, top, right, bottom);
}
void live_pane::ellipse(int left, int top, int right, int bottom) {
  recorded_->ellipse(left, top, right, bottom);
}
void live_pane::move_to(int x, int y) {
  settings_.x = x;
  settings_.y = y;
  recorded_->move_to(x, y);
}
void live_pane::line_to(int x, int y) {
  // The end becomes the pen position: after line_to(30, 40) and a hand-over, the next recording
  // opens with move_to(30, 40), so a following line joins on.
  settings_.x = x;
  settings_.y = y;
  recorded_->line_to(x, y);
}

void live_pane::start_afresh() {
  // Reset first, because fresh_recording() reads the settings.
  settings_ = settings{};
  recorded_ = fresh_recording();
  {
    const std::lock_guard<std::mutex> held(handed_lock_);
    handed_.reset();
  }
  // Waits for any lot already taken from the slot to finish painting, so that old drawing cannot
  // land on the new picture.
  const std::lock_guard<std::mutex> held(paint_lock_);
  picture_ = qimage_canvas(width_, height_);
  changed_ = true;
}

void live_pane::hand_over() const {
  if (recorded_->size() == 0) return;
  const std::lock_guard<std::mutex> held(handed_lock_);
  if (handed_) {
    // The window has not painted the last lot yet: this one goes after it.
    recorded_->replay(*handed_);
    // Needed after the replay, or the same shapes would be handed over again with the next lot.
    recorded_ = fresh_recording();
  } else {
    handed_ = std::exchange(recorded_, fresh_recording());
  }
}

void live_pane::bring_up_to_date() const {
  std::unique_ptr<recorded_canvas> taken;
  {
    const std::lock_guard<std::mutex> held(handed_lock_);
    // The lock covers only this move, so a long replay into the picture does not hold up
    // hand_over().
    taken = std::move(handed_);
  }
  if (!taken) return;
  taken->replay(picture_);
  changed_ = true;
}

void live_pane::save_bmp(const picture_file& file) const {
  // Comes first so that the saved picture includes what was drawn since the last hand-over.
  hand_over();
  const std::lock_guard<std::mutex> held(paint_lock_);
  bring_up_to_date();
  picture_.save_bmp(file);
}

void live_pane::save_png(const picture_file& file) const {
  hand_over();
  const std::lock_guard<std::mutex> held(paint_lock_);
  bring_up_to_date();
  picture_.save_png(file);
}

// The caller's image must match the picture in size, format and row length, as the bytes are
// copied in one block. A save that painted a waiting lot leaves changed_ set, so the next call
// here still copies it.
bool live_pane::copy_if_changed(QImage& shown) {
  const std::lock_guard<std::mutex> held(paint_lock_);
  bring_up_to_date();
  if (!changed_) return false;
  // constBits() reads the picture without detaching it.
  std::memcpy(shown.bits(), picture_.image().constBits(),
              static_cast<std::size_t>(picture_.image().sizeInBytes()));
  changed_ = false;
  return true;
}
