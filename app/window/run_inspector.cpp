/*
 * Decides what panes show in place of the run's own pictures, from the chosen step, the latest
 * paved step and the zooms. Choices reach choose() from the bar and from clicks on time panes, the
 * run's progress comes through tick(), and the wheel and drags change a zoom. They lead to the
 * refresh methods, which read that state anew and either draw from the step history or hand the
 * pane back with show_pane(). Until start() gives a history, no step can be chosen.
 */
#include "app/window/run_inspector.h"

#include <cmath>
#include <utility>

#include "app/window/step_pictures.h"

namespace {
// Each step of the wheel zooms by this much.
constexpr double zoom_per_step = 1.25;

QString number(double v) { return QString::number(v, 'g', 6); }

QString interval_text(const interval& i) {
  if (i.isempty) return "empty";
  return "[" + number(i.inf) + ", " + number(i.sup) + "]";
}

QString box_text(const box& b) {
  return "x " + interval_text(b[1]) + ", y " + interval_text(b[2]) + ", heading " +
         interval_text(b[3]);
}

const pane_index time_panes[] = {pane_d, pane_x, pane_y, pane_theta, pane_v};
}  // namespace

// The handlers set here capture this, so the inspector has to stay alive and in place as long as
// the panes and the bar can call them.
run_inspector::run_inspector(std::array<pane_widget*, pane_count> panes, run_bar& bar)
    : panes_(panes), bar_(bar) {
  for (int i = 0; i < pane_count; ++i)
    zoom_[i] = pane_zoom(ranges_[i], pane_layouts[i].width, pane_layouts[i].height);
  wire_zoom(pane_sivia);
  wire_zoom(pane_xy);
  for (const pane_index i : time_panes) wire_time_pane(i);
  bar_.step_chosen = [this](int step) { choose(step); };
  bar_.latest_asked = [this] { choose(-1); };
  bar_.set_step_text("Start a run; then, while it is paused or once it is over, choose a step.");
}

void run_inspector::start(std::shared_ptr<step_history> history, observer_map map,
                          const frame_ranges& ranges, int window_size) {
  history_ = std::move(history);
  map_ = std::move(map);
  ranges_ = ranges;
  window_size_ = window_size;
  for (int i = 0; i < pane_count; ++i)
    zoom_[i] = pane_zoom(ranges_[i], pane_layouts[i].width, pane_layouts[i].height);
  // No history has a size of -1, so the first tick goes through even before the first step.
  steps_seen_ = latest_paving_ = -1;
  running_ = true;
  bar_.set_step_count(0);
  // Comes after the history, ranges and zooms are replaced, as the refreshes draw from them.
  choose(-1);
  bar_.set_step_text("The paving pane shows each step's paving as the run goes.");
}

void run_inspector::tick(bool running) {
  if (!history_) return;
  const int steps = history_->size();
  // Nothing needs redrawing until a step is added or the run starts or ends, which keeps ticks at
  // the screen's pace cheap.
  if (steps == steps_seen_ && running == running_) return;
  const bool ended = running_ && !running;
  running_ = running;
  steps_seen_ = steps;
  bar_.set_step_count(steps);
  if (ended) {
    // The run's end: the panes show what their bitmaps hold, unless zoomed into.
    latest_paving_ = -1;
    if (chosen_ < 0)
      bar_.set_step_text("Choose a step to show its paving, its box and its readings.");
  } else if (steps > 0 && history_->step(steps - 1).paved) {
    // Only the newest step is looked at; when it did not pave, the paving shown before stays.
    latest_paving_ = steps - 1;
  }
  if (chosen_ >= 0) return;
  refresh_paving();
  if (zoom_[pane_xy].zoomed()) refresh_trace();
}

// A step past the history's end falls back to -1. chosen_ is set before the refreshes because they
// read it, and show_step moves the bar without calling back here.
void run_inspector::choose(int step) {
  if (!history_ || step >= history_->size()) step = -1;
  chosen_ = step;
  bar_.show_step(step);
  refresh_paving();
  refresh_trace();
  refresh_chosen_only();
  if (step >= 0)
    bar_.set_step_text(step_text(history_->step(step)));
  else if (history_ && !running_)
    bar_.set_step_text("Choose a step to show its paving, its box and its readings.");
}

void run_inspector::refresh_paving() {
  pane_widget* pane = panes_[pane_sivia];
  // A choice wins over the latest paving. With neither, a zoomed pane still gets a picture drawn
  // for its view.
  const int shown = chosen_ >= 0 ? chosen_ : latest_paving_;
  if (!history_ || (shown < 0 && !zoom_[pane_sivia].zoomed())) {
    pane->show_pane();
    return;
  }
  // Without a step, the map the pane ends with.
  const kept_step step = shown >= 0 ? history_->step(shown) : kept_step{};
  pane->show_instead(paving_picture(step, map_, zoom_[pane_sivia].view()));
}

void run_inspector::refresh_trace() {
  pane_widget* pane = panes_[pane_xy];
  if (!history_ || (chosen_ < 0 && !zoom_[pane_xy].zoomed())) {
    pane->show_pane();
    return;
  }
  if (chosen_ >= 0) {
    const kept_step step = history_->step(chosen_);
    pane->show_instead(
        trace_picture(history_->centres_up_to(chosen_), map_, &step, zoom_[pane_xy].view()));
  } else {
    // Before the first step this asks for the centres up to -1, which gives none.
    pane->show_instead(trace_picture(history_->centres_up_to(history_->size() - 1), map_, nullptr,
                                     zoom_[pane_xy].view()));
  }
}

// The beam diagram and the marks on the time panes, which only a chosen step changes.
void run_inspector::refresh_chosen_only() {
  pane_widget* diagram = panes_[pane_diagramme];
  if (chosen_ < 0) {
    diagram->show_pane();
    for (const pane_index i : time_panes) panes_[i]->set_mark(-1);
    return;
  }
  const kept_step s = history_->step(chosen_);
  const std::vector<kept_reading> window = history_->window_of(chosen_, window_size_);
  // The window is empty for a step that did not pave.
  if (window.empty()) {
    diagram->show_pane();
  } else {
    std::vector<int> places;
    // Rows count over the whole run, places from 0 within the window: with a window of 10 at
    // sample 24 the first row is 15, so row 17 is place 2.
    for (const int row : s.outlier_rows) places.push_back(row - (s.sample - window_size_ + 1));
    diagram->show_instead(diagram_picture(window, places, ranges_[pane_diagramme]));
  }
  // Floor rather than a plain cast: a time just left of the pane, at column -0.4, gives -1, the
  // value for no mark, where a cast would give 0.
  for (const pane_index i : time_panes)
    panes_[i]->set_mark(static_cast<int>(std::floor(zoom_[i].column_of(s.time))));
}

void run_inspector::wire_zoom(int pane) {
  // The handlers copy refresh, as they are called after this method has returned.
  const auto refresh = [this, pane] { pane == pane_sivia ? refresh_paving() : refresh_trace(); };
  pane_widget* w = panes_[pane];
  w->wheel_turned = [this, pane, refresh](QPoint at, double steps) {
    // Two steps zoom by 1.25 * 1.25 = 1.5625 and one step back by 1 / 1.25 = 0.8, within the
    // limits of zoom_at.
    zoom_[pane].zoom_at(at.x(), at.y(), std::pow(zoom_per_step, steps));
    refresh();
  };
  w->dragged = [this, pane, refresh](QPoint by) {
    zoom_[pane].pan_by(by.x(), by.y());
    refresh();
  };
  w->double_clicked = [this, pane, refresh] {
    zoom_[pane].reset();
    refresh();
  };
}

void run_inspector::wire_time_pane(int pane) {
  // Resume is enabled just when a run is paused, so it stands in for the pause state, which the
  // inspector does not keep. Before the first step, step_at_time gives -1 and nothing is chosen.
  panes_[pane]->clicked = [this, pane](QPoint at) {
    // A step is chosen once the run is over or while it is paused.
    if (!history_ || (running_ && !bar_.resume->isEnabled())) return;
    choose(history_->step_at_time(zoom_[pane].x_at(at.x())));
  };
}

QString run_inspector::step_text(const kept_step& s) const {
  QString text = "Step " + QString::number(s.sample) + " (" +
                 (s.sample >= window_size_ ? "dynamic" : "static") + ", t = " + number(s.time) +
                 "): ";
  // Without a paving there are no counts to give, so the text stops at the state's box.
  if (!s.paved) return text + "the window fills; box " + box_text(s.state) + ".";
  if (s.reset)
    text +=
        "RESET: the paving kept nothing (no pose agrees with the readings within their "
        "bounds), so the state restarted from the initial box; ";
  else
    text += "box " + box_text(s.localised) + "; ";
  text += QString::number(s.paving.splits) + " splits of a budget of " + QString::number(s.budget) +
          ", " + QString::number(s.paving.contractions) + " contractions, " +
          QString::number(s.paving.kept) + " pieces kept";
  if (!s.has_pieces && !s.reset) text += " (no longer kept by the window)";
  // The bounds are given as middle and half width: 2.9 to 3.1 reads 3 ± 0.1.
  text += "; range " + number((s.reading.range_lo + s.reading.range_hi) / 2) + " ± " +
          number((s.reading.range_hi - s.reading.range_lo) / 2) + " along beam " +
          number(s.reading.beam);
  if (!s.outlier_rows.empty()) {
    text += "; left out: row";
    text += s.outlier_rows.size() > 1 ? "s" : "";
    for (std::size_t k = 0; k < s.outlier_rows.size(); ++k)
      text += (k ? ", " : " ") + QString::number(s.outlier_rows[k]);
  }
  return text + ".";
}
