// The sine of a double, std::sin's own result bit for bit, remembered per thread. The
// estimator's angle intervals share their bounds far more often than they repeat whole (a
// bound kept by an intersection, the other half of a split, the same heading shifted by the
// same turn), so each thread keeps the sines of the latest bounds, found by their bits. Both
// roundings ask for the same values, so both share the table; it rounds nothing itself.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

struct sine_entry {
  std::uint64_t argument;
  double sine;
};

// Direct-mapped, 16384 slots (256 KiB) a thread: an argument replaces whatever held its slot.
// An empty slot holds +0 and its sine, +0, so it needs no flag.
inline constexpr int sine_slots_log2 = 14;
#if defined(TAVORIN_POSITION_INDEPENDENT)
// A shared module (the Python package's) reaches its thread variables in the small static
// block the loader sets aside, where a table of this size does not fit: the table is made on
// a thread's first call and only its address is kept there.
sine_entry* fresh_sine_table();
extern thread_local constinit sine_entry* sine_table;
[[gnu::always_inline]] inline sine_entry* sine_slots() {
  sine_entry* table = sine_table;
  if (!table) [[unlikely]]
    table = sine_table = fresh_sine_table();
  return table;
}
#else
// constinit: no thread needs it set up before use, so no call guards each access.
extern thread_local constinit sine_entry sine_slot_array[1 << sine_slots_log2];
[[gnu::always_inline]] inline sine_entry* sine_slots() { return sine_slot_array; }
#endif

// std::sin(v); a NaN, an infinity and -0 are remembered like any other argument. Always
// inlined: its callers are few, and the shared module's compiler would otherwise keep it a call.
[[gnu::always_inline]] inline double cached_sin(double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  sine_entry& e = sine_slots()[(bits * 0x9E3779B97F4A7C15ull) >> (64 - sine_slots_log2)];
  if (e.argument != bits) {
    e.argument = bits;
    e.sine = std::sin(v);
  }
  return e.sine;
}
