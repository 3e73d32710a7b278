// SIGINT, SIGTERM and SIGHUP ask a run to stop. The handler does only what is safe in a
// signal handler: it records the signal and writes a byte to a pipe. The run looks at the
// record after every step and between the pictures it saves, and stops by throwing
// run_stopped, so that its staged files are removed as those of any failed run are and the
// earlier output stays as it was; a signal that comes once the last look is past lets the
// run end as it would have. An event loop can watch the pipe to quit when no run is going.
// A second signal ends the process at once, as it would without the handler, once the run's
// staged files and folders are removed (files/run_files_registry.h), unless the files are
// being moved in: it then waits for the last move (files/commit_section.h).
#pragma once

#include <exception>
#include <string>

// The run was asked to stop: by a signal, or, with signal 0, by the window it ran in
// closing.
class run_stopped : public std::exception {
 public:
  explicit run_stopped(int signal);
  int signal() const { return signal_; }
  // 128 + the signal, as a shell reports a process that the signal ended.
  int exit_code() const { return 128 + signal_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int signal_;
  std::string what_;
};

// Installs the handler for the three signals, those ignored aside; called early in main.
void catch_stop_signals();

// The first of the signals received since then, 0 for none.
int stop_signal();

// Throws run_stopped when a signal has been received.
void stop_if_signalled();

// The end of the pipe to read: it becomes readable when a signal comes; -1 before
// catch_stop_signals().
int stop_signal_fd();
