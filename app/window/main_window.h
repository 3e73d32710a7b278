// The main window: nine panes, the "Start" button and the status field. Start replays the
// mission of the working folder on the panes and saves them as bitmaps there; a click on
// the window background brings the button back for another run. The window lays out
// controls and forwards to the mission; it computes nothing. While a run goes, the window
// keeps taking the window system's requests (not clicks or keys): closing it stops the run,
// which leaves the folder as it was, and then closes it; so does a stop signal
// (app/stop_signals.h), which then ends the program with 128 + the signal.
#pragma once

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <filesystem>

#include "app/qimage_panes.h"
#include "app/window/pane_widget.h"
#include "mission/mission.h"

class TForm1 : public QWidget {
 public:
  // threads: for the estimator's pavings, 0 for the cores available.
  explicit TForm1(std::filesystem::path folder, int threads = 0);

  // The start sequence: set up the frames, run the mission, save the nine panes.
  void Button1Click();
  // Shows the Start button again.
  void FormClick();
  // Whether a run is going.
  bool running() const { return running_; }
  // Whether the window was asked to close while a run went.
  bool close_asked() const { return close_asked_; }

  QPushButton* Button1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  // In pane order: Image1, Image3, Image4, Image5, Image6, Image7, Image8, Image9, Image10.
  std::array<pane_widget*, pane_count> images{};

 private:
  void closeEvent(QCloseEvent* event) override;
  void show_error(const std::string& what);

  std::filesystem::path folder_;
  int threads_;
  pane_set panes_;
  mission mission_;
  bool running_ = false;
  bool close_asked_ = false;
};
