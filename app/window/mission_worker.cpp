/*
 * Carries out one replay on its own thread and lets the window steer and watch it. The replay
 * reports each step to the status object, which stores the progress, calls the window's callback,
 * waits while paused and throws to end a stopped run. lock_ guards the progress and pause_lock_
 * the pause flags; outcome_ has no lock, as finish reads it only after joining the thread.
 */
#include "app/window/mission_worker.h"

#include <chrono>
#include <exception>

#include "app/stop_signals.h"

// The driver's status, kept for the window; a stop asked for ends the run after the step.
class mission_worker::status : public mission_status {
 public:
  status(mission_worker& worker, char decimal_point)
      : worker_(worker), decimal_point_(decimal_point) {}

  void show(const std::string& text, bool) override {
    const std::lock_guard<std::mutex> held(worker_.lock_);
    worker_.progress_.text = text;
  }
  // The history hears of the step before progress_ does, so a reader that sees a sample number can
  // rely on its step having been passed on. The stop is tested after the wait, so one that ends a
  // pause takes effect without another step.
  void step_done(int sample, int count, double time, const box& state) override {
    if (worker_.history_) worker_.history_->step_done(sample, time, state);
    {
      // Released before the wait below; otherwise progress() would block the window for as long as
      // the pause lasts.
      const std::lock_guard<std::mutex> held(worker_.lock_);
      worker_.progress_.sample = sample;
      worker_.progress_.count = count;
      worker_.progress_.time = time;
    }
    worker_.step_done_();
    worker_.wait_while_paused();
    if (worker_.stop_asked_.load()) throw run_stopped(0);
  }
  char decimal_point() const override { return decimal_point_; }

 private:
  mission_worker& worker_;
  char decimal_point_;
};

mission_worker::mission_worker(const run_record& run, const pane_refs& panes, char decimal_point,
                               std::function<void()> step_done, std::function<void()> ended,
                               std::shared_ptr<step_history> history)
    : history_(std::move(history)), step_done_(std::move(step_done)), ended_(std::move(ended)) {
  // run and panes are captured by copy because the caller's objects may be gone while the thread
  // still works.
  thread_ = std::thread([this, run, panes, decimal_point] {
    this->run(run, panes, decimal_point);
    ended_();
  });
}

mission_worker::~mission_worker() {
  stop();
  if (thread_.joinable()) thread_.join();
}

void mission_worker::stop() {
  stop_asked_.store(true);
  // Taken after the flag is set, so the notification cannot fall between the waiting thread's test
  // of the flag and its going to sleep.
  const std::lock_guard<std::mutex> held(pause_lock_);
  pause_changed_.notify_all();
}

void mission_worker::pause() {
  const std::lock_guard<std::mutex> held(pause_lock_);
  paused_ = true;
  one_step_asked_ = false;
}

// Clearing paused_ frees the waiting run; after its next step wait_while_paused finds
// one_step_asked_ and sets paused_ again.
void mission_worker::one_step() {
  const std::lock_guard<std::mutex> held(pause_lock_);
  paused_ = false;
  one_step_asked_ = true;
  pause_changed_.notify_all();
}

void mission_worker::resume() {
  const std::lock_guard<std::mutex> held(pause_lock_);
  paused_ = false;
  one_step_asked_ = false;
  pause_changed_.notify_all();
}

bool mission_worker::paused() const {
  const std::lock_guard<std::mutex> held(pause_lock_);
  return paused_;
}

bool mission_worker::waiting() const {
  const std::lock_guard<std::mutex> held(pause_lock_);
  return waiting_;
}

void mission_worker::wait_while_paused() {
  std::unique_lock<std::mutex> held(pause_lock_);
  if (one_step_asked_) {
    one_step_asked_ = false;
    paused_ = true;
  }
  // A stop signal is looked at now and then, since the run looks at it only between steps.
  waiting_ = true;
  while (paused_ && !stop_asked_.load() && stop_signal() == 0)
    pause_changed_.wait_for(held, std::chrono::milliseconds(50));
  // Without a pause, waiting_ is set and cleared under one hold of the lock, so waiting() does not
  // see it.
  waiting_ = false;
}

// Each way out of the replay ends up in outcome_, since an exception leaving the thread's function
// would terminate the program.
void mission_worker::run(const run_record& run, const pane_refs& panes, char decimal_point) {
  status shown(*this, decimal_point);
  try {
    outcome_.summary = replay(run, panes, shown, history_ ? *history_ : no_localisation_view());
    outcome_.completed = true;
  } catch (const run_stopped& e) {
    outcome_.signal = e.signal();
    outcome_.stopped = true;
  } catch (const std::exception& e) {
    outcome_.error = e.what();
  } catch (...) {
    outcome_.error = "internal error";
  }
  outcome_.last = progress();
}

run_progress mission_worker::progress() const {
  const std::lock_guard<std::mutex> held(lock_);
  return progress_;
}

run_outcome mission_worker::finish() {
  if (thread_.joinable()) thread_.join();
  return outcome_;
}
