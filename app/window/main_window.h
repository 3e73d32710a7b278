// The main window: nine panes, each with its title, the "Start" button and the status field,
// a mission menu, the run bar and a status bar. Start replays the mission on a thread of its
// own (app/window/mission_worker.h) while the window stays responsive: the panes are brought
// up to date at the screen's pace, and at the end each pane shows what its bitmap holds. The
// run bar pauses the run, takes one step and resumes, and chooses a step to show again
// (app/window/run_inspector.h). A click on the window background
// brings the button back for another run. The status field keeps the driver's texts; the
// status bar says in full what goes on, how the run ended and where its files went, and an
// error also comes in a dialog. Closing the window stops a run, which leaves the output
// folder as it was, and then closes it; so does a stop signal (app/stop_signals.h), which
// then ends the program with 128 + the signal. The window lays out controls and forwards to
// the mission; it computes nothing.
#pragma once

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/live_pane.h"
#include "app/window/mission_worker.h"
#include "app/window/pane_widget.h"
#include "app/window/run_bar.h"
#include "app/window/run_inspector.h"
#include "app/window/step_history.h"
#include "app/window/window_menu.h"
#include "mission/mission.h"

class TForm1 : public QWidget {
 public:
  // The mission of folder, read and checked at once; its log and pictures go to output, or
  // beside the mission when output is empty. threads: for the estimator's pavings, 0 for
  // the cores available.
  explicit TForm1(std::filesystem::path folder, int threads = 0, std::filesystem::path output = {});
  ~TForm1() override;

  // The start sequence: set up the frames and start the run, which saves the nine panes.
  void Button1Click();
  // Shows the Start button again, once no run goes.
  void FormClick();
  // Whether a run is going.
  bool running() const { return worker_ != nullptr; }
  // Whether the window was asked to close while a run went.
  bool close_asked() const { return close_asked_; }
  // Whether a stop signal ended a run, which then ended the program.
  bool ended_by_signal() const { return ended_by_signal_; }

  // Takes the mission of folder, read and checked at once, with its results going to output
  // (beside it when empty). A bad mission is shown in the status bar and a dialog and the
  // window keeps the one it had; returns whether it took the new one.
  bool open_mission(const std::filesystem::path& folder, const std::filesystem::path& output = {});
  // The bundled example, whose results go to the working directory.
  bool open_bundled_example();
  const std::filesystem::path& mission_folder() const { return folder_; }
  const std::filesystem::path& output_folder() const { return output_; }
  // Whether the next run rounds every bound outward (the menu's toggle).
  void set_guaranteed(bool on) { menu_.guaranteed->setChecked(on); }
  bool guaranteed() const { return menu_.guaranteed->isChecked(); }
  // Whether the next run's window carries the drift bounds (the menu's toggle); turning the
  // guaranteed bounds on turns it on too.
  void set_sound_window(bool on) { menu_.sound_window->setChecked(on); }
  bool sound_window() const { return menu_.sound_window->isChecked(); }
  // What the next run writes besides the log and the bitmaps, and how it runs, as the
  // command line's options say (the menu's items): PNG copies, the table of estimates (to
  // table, or estimates.csv in the output folder when the menu turns it on), the panes
  // fitted to the mission, and overrides of observer.txt's settings (NAME=VALUE), which
  // are checked when the run starts.
  void set_png(bool on) { menu_.png->setChecked(on); }
  void set_table(const std::filesystem::path& table);
  void set_fit(bool on) { menu_.fit->setChecked(on); }
  void set_overrides(std::vector<std::string> overrides) { overrides_ = std::move(overrides); }
  const std::vector<std::string>& overrides() const { return overrides_; }
  // The table the next run writes, empty for none.
  std::filesystem::path table() const;
  // Pauses the run going after its step, lets it take one step more, or resumes it.
  void pause();
  void one_step();
  void resume();
  // Whether the run waits, paused, after a step.
  bool paused() const { return worker_ && worker_->waiting(); }
  // The steps of the latest run the window keeps, and what it shows of them.
  const step_history* history() const { return history_.get(); }
  run_inspector& inspector() { return *inspector_; }
  run_bar& bar() { return *bar_; }
  window_menu& menu() { return menu_; }
  // The text of the status bar.
  QString status_text() const { return status_->text(); }
  // The whole form: the panes, the menu and the status bar.
  QSize sizeHint() const override;
  // Called once a run has ended and the window shows its end.
  std::function<void(const run_outcome&)> run_ended;

  QPushButton* Button1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  // In pane order: Image1, Image3, Image4, Image5, Image6, Image7, Image8, Image9, Image10.
  std::array<pane_widget*, pane_count> images{};

 private:
  void closeEvent(QCloseEvent* event) override;
  // Reads both files of the mission of folder; a bad one is shown as an error.
  bool check(const std::filesystem::path& folder);
  void choose_folder();
  void choose_output_folder();
  void edit_settings();
  void show_output_folder();
  void show_progress();
  void end_run();
  void show_end(const run_outcome& outcome);
  void show_status(const QString& text);
  void show_error(const std::string& what);

  std::filesystem::path folder_;
  std::filesystem::path output_;
  std::filesystem::path table_;  // given on the command line; empty: estimates.csv in output_
  std::vector<std::string> overrides_;
  int threads_;
  std::array<std::unique_ptr<live_pane>, pane_count> panes_;
  window_menu menu_;
  run_bar* bar_ = nullptr;
  std::unique_ptr<run_inspector> inspector_;
  std::shared_ptr<step_history> history_;
  QWidget* content_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer screen_pace_;
  QElapsedTimer run_clock_;
  std::unique_ptr<mission_worker> worker_;
  bool close_asked_ = false;
  bool ended_by_signal_ = false;
};
