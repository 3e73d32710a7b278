// One of the programs run in the background, for tests that signal or kill it part-way: it
// starts in a folder of its own with stdin closed and stdout and stderr in files, its stop
// signals at their defaults; a test waits for what it writes, then signals it and takes
// its exit code. A child still running when the test ends is killed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/temp_folder.h"

class child_process {
 public:
  child_process(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                const std::filesystem::path& out, const std::filesystem::path& err) {
    // Everything the child needs is ready before the fork: after it, the child may only do
    // what is safe in a forked copy of a threaded process.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDONLY);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (null < 0 || o < 0 || e < 0 || ::dup2(null, 0) < 0 || ::dup2(o, 1) < 0 ||
          ::dup2(e, 2) < 0 || ::chdir(cwd.c_str()) != 0)
        ::_exit(126);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~child_process() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int s) const { ::kill(pid_, s); }

  // The exit code, or 128 + the signal that ended the child, as a shell gives them.
  int wait() {
    ::waitpid(pid_, &status_, 0);
    done_ = true;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }
  // Whether the child ended through a signal it did not catch.
  bool ended_by_signal() const { return WIFSIGNALED(status_); }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = 0;
};

// A program run in the background from the test's folder cwd, its stdout and stderr in
// files of a folder of its own.
struct background_program {
  background_program(const char* binary, const std::filesystem::path& cwd,
                     std::vector<std::string> args)
      : io("-io"), child(cwd, with_binary(binary, std::move(args)), io / "out", io / "err") {}
  static std::vector<std::string> with_binary(const char* binary, std::vector<std::string> args) {
    args.insert(args.begin(), binary);
    return args;
  }
  std::string err() const { return read_file(io / "err"); }

  temp_folder io;
  child_process child;
};

// Waits until condition holds, looking every millisecond, for at most limit; whether it
// came to hold.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Whether folder holds a run folder of a run that is going or was killed.
inline bool holds_run_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(".tavorin-run-", 0) == 0) return true;
  return false;
}
