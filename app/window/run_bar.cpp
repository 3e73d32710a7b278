/*
 * Lays out the controls that drive a run and turns clicks and moves into calls of the
 * std::function members, which the owner sets. What can be used follows from running_, paused_ and
 * count_, and enable() works it out again when one of them changes. The flag telling_ marks the
 * changes that the code itself makes to the slider and the box, so that they are not taken for the
 * user's choice.
 */
#include "app/window/run_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

run_bar::run_bar(QWidget* parent) : QWidget(parent) {
  pause = new QPushButton("Pause", this);
  // The keys of a debugger, which work wherever the focus is.
  pause->setToolTip("Wait after the step that is going (F6)");
  pause->setShortcut(Qt::Key_F6);
  one_step = new QPushButton("One step", this);
  one_step->setToolTip("Take one step more, then wait (F10)");
  one_step->setShortcut(Qt::Key_F10);
  resume = new QPushButton("Resume", this);
  resume->setToolTip("Go on with the run (F5)");
  resume->setShortcut(Qt::Key_F5);
  slider = new QSlider(Qt::Horizontal, this);
  slider->setToolTip("The step to show: its paving, its box and its readings");
  step_box = new QSpinBox(this);
  step_box->setPrefix("step ");
  latest = new QPushButton("Latest", this);
  latest->setToolTip("Show what the run shows as it goes, and leaves at the end");
  step_text_ = new QLabel(this);
  step_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long text wraps rather than widening the window; two lines' room, so that the panes
  // below do not move as the texts come and go.
  step_text_->setWordWrap(true);
  step_text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  step_text_->setFixedHeight(2 * step_text_->fontMetrics().lineSpacing() + 2);
  step_text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(8, 4, 8, 0);
  for (QWidget* w : {static_cast<QWidget*>(pause), static_cast<QWidget*>(one_step),
                     static_cast<QWidget*>(resume)})
    controls->addWidget(w);
  controls->addSpacing(16);
  controls->addWidget(slider, 1);
  controls->addWidget(step_box);
  controls->addWidget(latest);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->setSpacing(2);
  layout->addLayout(controls);
  auto* text = new QHBoxLayout;
  text->setContentsMargins(8, 0, 8, 0);
  text->addWidget(step_text_, 1);
  layout->addLayout(text);

  // The members are tested at the click, so they can be set after construction, and an unset one
  // makes the button do nothing; calling an empty std::function would throw.
  connect(pause, &QPushButton::clicked, this, [this] {
    if (pause_asked) pause_asked();
  });
  connect(one_step, &QPushButton::clicked, this, [this] {
    if (one_step_asked) one_step_asked();
  });
  connect(resume, &QPushButton::clicked, this, [this] {
    if (resume_asked) resume_asked();
  });
  connect(latest, &QPushButton::clicked, this, [this] {
    if (latest_asked) latest_asked();
  });
  // Serves both the slider and the box. A drag to 7 comes from the slider; show_step(7) sets the
  // box too, whose valueChanged stops at telling_, so step_chosen(7) is called once.
  const auto chosen = [this](int step) {
    if (telling_) return;
    show_step(step);
    if (step_chosen) step_chosen(step);
  };
  connect(slider, &QSlider::valueChanged, this, chosen);
  connect(step_box, &QSpinBox::valueChanged, this, chosen);
  enable();
}

void run_bar::set_running(bool running, bool paused) {
  if (running == running_ && paused == paused_) return;
  running_ = running;
  paused_ = paused;
  enable();
}

void run_bar::set_step_count(int count) {
  if (count == count_) return;
  count_ = count;
  telling_ = true;
  // 12 steps give 0 to 11, and none gives 0 to 0. A shorter range can move the current value, and
  // telling_ keeps that from counting as a choice.
  slider->setRange(0, std::max(count - 1, 0));
  step_box->setRange(0, std::max(count - 1, 0));
  telling_ = false;
  enable();
}

void run_bar::enable() {
  pause->setEnabled(running_ && !paused_);
  one_step->setEnabled(running_);
  resume->setEnabled(running_ && paused_);
  const bool choosing = count_ > 0 && (!running_ || paused_);
  slider->setEnabled(choosing);
  step_box->setEnabled(choosing);
}

void run_bar::show_step(int step) {
  telling_ = true;
  // With -1 the slider and the box stay at their last step, and only Latest is disabled.
  if (step >= 0) {
    slider->setValue(step);
    step_box->setValue(step);
  }
  latest->setEnabled(step >= 0);
  telling_ = false;
}

void run_bar::set_step_text(const QString& text) { step_text_->setText(text); }
