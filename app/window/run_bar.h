// The bar under the menu that drives a run and chooses a step to look at: Pause, One step
// and Resume for the run going; a slider and a box for the step to show (after a run, or
// while it is paused), Latest to go back to what the run shows as it goes and leaves at the
// end; and a line that says what the step shown did. The bar only tells what was asked for;
// the window forwards it.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>
#include <functional>

class run_bar : public QWidget {
 public:
  explicit run_bar(QWidget* parent);

  // A run goes (paused or not), or none does. A step is chosen once the run is over, or
  // while it is paused.
  void set_running(bool running, bool paused);
  // Steps that can be chosen: 0 to count - 1; none when 0.
  void set_step_count(int count);
  // The step shown, -1 for none; told without calling step_chosen.
  void show_step(int step);
  // What the step shown did, or how to choose one.
  void set_step_text(const QString& text);
  QString step_text() const { return step_text_->text(); }

  std::function<void()> pause_asked, one_step_asked, resume_asked, latest_asked;
  std::function<void(int)> step_chosen;

  QPushButton* pause = nullptr;
  QPushButton* one_step = nullptr;
  QPushButton* resume = nullptr;
  QPushButton* latest = nullptr;
  QSlider* slider = nullptr;
  QSpinBox* step_box = nullptr;

 private:
  // Enables what a run going, paused or not, lets be used.
  void enable();

  QLabel* step_text_ = nullptr;
  bool telling_ = false;
  bool running_ = false, paused_ = false;
  int count_ = 0;
};
