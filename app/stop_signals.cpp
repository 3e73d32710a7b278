/*
 * Turns the first stop signal into a record that the run polls and a byte that an event loop can
 * wait for. Later signals find the record taken and go the other way, to the default action, at
 * once or when a commit ends. The record is never cleared here, so once a signal has come every
 * check throws.
 */
#include "app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "files/commit_section.h"
#include "files/run_files_registry.h"

namespace {
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free record");
int pipe_ends[2] = {-1, -1};
constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_stop_signal(int signal) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int saved_errno = errno;
  int none = 0;
  // Succeeds only while the record is 0, so a second signal never replaces the first.
  if (received.compare_exchange_strong(none, signal)) {
    if (pipe_ends[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(pipe_ends[1], &byte, 1);
    }
  } else if (!hold_until_commit_ends(signal)) {
    // Asked twice: the run's staged files go, then the default action, held until the
    // handler returns; during a commit, held until the commit ends
    // (files/commit_section.h).
    remove_listed_run_paths();
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
  }
  errno = saved_errno;
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}
}  // namespace

run_stopped::run_stopped(int signal)
    : signal_(signal),
      what_(signal == 0 ? std::string("stopped: the window was closed")
                        : std::string("stopped by ") + signal_name(signal)) {}

void catch_stop_signals() {
  // Made before the handlers are installed, so that a handler finds both ends ready, and kept on a
  // repeated call. Without a pipe, signals are still recorded but no descriptor tells of them.
  if (pipe_ends[0] < 0 && ::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0)
    pipe_ends[0] = pipe_ends[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // All three are blocked in the handling thread while the handler runs there, so a different stop
  // signal cannot nest inside it.
  for (const int s : stop_signals) sigaddset(&action.sa_mask, s);
  // A signal that was ignored when the process started (nohup, a background job) stays
  // ignored.
  for (const int s : stop_signals) {
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

int stop_signal() { return received.load(); }

void stop_if_signalled() {
  if (const int s = received.load()) throw run_stopped(s);
}

int stop_signal_fd() { return pipe_ends[0]; }
