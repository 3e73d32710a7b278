// One run of a mission on a thread of its own, so that the window keeps taking requests,
// repainting and scrolling while the estimator works. The run draws onto the window's live
// panes and saves them as any replay does (app/headless_run.h); its status texts and
// progress are kept for the window to pick up at its own pace, and every step goes into the
// window's history of the run. A run can be paused after a step, made to take one step more,
// and resumed. A stop asked for is seen after the step that is going (or at once when
// paused), and the run then leaves its output folder as it was.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/headless_run.h"
#include "app/window/step_history.h"

// Where a run stands: the driver's latest status text and the step last done.
struct run_progress {
  std::string text;
  int sample = -1;  // counted from 0; -1 before the first step
  int count = 0;    // samples in data.txt
  double time = 0;
};

// How a run ended.
struct run_outcome {
  run_summary summary;
  run_progress last;
  bool completed = false;  // the log and the pictures were written
  int signal = 0;          // the stop signal that stopped it, 0 for none
  bool stopped = false;    // stopped, by a signal or by stop()
  std::string error;       // what went wrong, empty when nothing did
};

class mission_worker {
 public:
  // Starts the run of options on m, drawing onto panes; step_done is called on the run's
  // thread after every step, ended once the run is over. decimal_point is that of the status
  // texts. history, when given, hears every step.
  mission_worker(const run_record& run, const pane_refs& panes, char decimal_point,
                 std::function<void()> step_done, std::function<void()> ended,
                 std::shared_ptr<step_history> history = nullptr);
  // Stops the run if it goes and waits for its thread.
  ~mission_worker();
  mission_worker(const mission_worker&) = delete;
  mission_worker& operator=(const mission_worker&) = delete;

  // Asks the run to stop after the step that is going.
  void stop();
  // The run waits after the step that is going, until resumed or stopped; one_step lets a
  // paused run take one step more and wait again.
  void pause();
  void one_step();
  void resume();
  // Whether a pause was asked for, and whether the run has reached it and waits.
  bool paused() const;
  bool waiting() const;
  run_progress progress() const;
  // Waits for the run's thread and gives how the run ended.
  run_outcome finish();

 private:
  class status;
  void run(const run_record& run, const pane_refs& panes, char decimal_point);
  // After a step: waits while the run is paused.
  void wait_while_paused();

  std::shared_ptr<step_history> history_;
  mutable std::mutex pause_lock_;
  std::condition_variable pause_changed_;
  bool paused_ = false;
  bool one_step_asked_ = false;
  bool waiting_ = false;
  mutable std::mutex lock_;
  run_progress progress_;
  std::atomic<bool> stop_asked_{false};
  run_outcome outcome_;
  std::function<void()> step_done_;
  std::function<void()> ended_;
  std::thread thread_;
};
