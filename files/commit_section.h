// The moves of a commit are not to be cut short by a stop signal. A signal handler that
// would end the process (a second stop signal, app/stop_signals.h) asks first whether a
// commit is under way; if so it holds the signal, and the commit raises it again once its
// last move is made and its run folders are gone.
#pragma once

// Whether a commit is under way; safe to call in a signal handler.
bool commit_under_way();

// Called in a signal handler during a commit: the signal to raise, with its default
// action, once the commit is over. Returns false when the commit ended meanwhile, and the
// handler is to act as it would have.
bool hold_until_commit_ends(int signal);

// Marks a commit as under way while it lives.
class commit_section {
 public:
  commit_section();
  ~commit_section();
  commit_section(const commit_section&) = delete;
  commit_section& operator=(const commit_section&) = delete;
};
