#include "interval/sine_cache.h"

thread_local constinit sine_entry sine_slots[1 << sine_slots_log2] = {};
