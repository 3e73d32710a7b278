/*
 * Gives each thread its sine slots, in a thread-local array or in a heap table.
 */
#include "interval/sine_cache.h"

#if defined(TAVORIN_POSITION_INDEPENDENT)
#include <memory>

sine_entry* fresh_sine_table() {
  thread_local std::unique_ptr<sine_entry[]> table;
  // make_unique zeroes the entries, the state cached_sin takes for an empty slot.
  table = std::make_unique<sine_entry[]>(1 << sine_slots_log2);
  return table.get();
}
thread_local constinit sine_entry* sine_table = nullptr;
#else
thread_local constinit sine_entry sine_slot_array[1 << sine_slots_log2] = {};
#endif
