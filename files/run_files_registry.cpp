/*
 * Keeps paths in a fixed static table that a signal handler can walk without allocating or waiting
 * for a mutex. A slot is claimed with state 1, which removal skips, and counts as listed once its
 * state is 2 or 3.
 */
#include "files/run_files_registry.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {
constexpr int slot_count = 128;
constexpr std::size_t path_size = 4096;

struct slot {
  std::atomic<int> state{0};  // 0 free, 1 being written, 2 a file, 3 a folder
  char path[path_size];
};
slot slots[slot_count];
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");
}  // namespace

int list_run_path(const std::filesystem::path& path, bool folder) {
  const std::string& text = path.native();
  // The longest path that fits has 4095 bytes, since the copy takes the closing null too.
  if (text.size() >= path_size) return -1;
  for (int k = 0; k < slot_count; ++k) {
    int free = 0;
    if (!slots[k].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slots[k].path, text.c_str(), text.size() + 1);
    // Release pairs with the acquire in remove_listed_run_paths: whoever sees 2 or 3 also sees the
    // whole path.
    slots[k].state.store(folder ? 3 : 2, std::memory_order_release);
    return k;
  }
  return -1;
}

char* listed_run_path(int slot) {
  return slot >= 0 && slot < slot_count ? slots[slot].path : nullptr;
}

void unlist_run_path(int slot) {
  if (slot >= 0 && slot < slot_count) slots[slot].state.store(0);
}

void remove_listed_run_paths() {
  // Folders twice over, so that one emptied in the first pass goes in the second.
  for (const int kind : {2, 3, 3})
    for (int k = slot_count - 1; k >= 0; --k) {
      if (slots[k].state.load(std::memory_order_acquire) != kind) continue;
      if (kind == 2)
        ::unlink(slots[k].path);
      else
        ::rmdir(slots[k].path);
    }
}
