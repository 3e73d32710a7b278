/*
 * Folds a list of intervals into one hull, pair by pair.
 */
#include "interval/interval.h"

TAVORIN_ROUNDING_BEGIN
interval Hull(const std::vector<interval>& v) {
  // v[0] below needs an element.
  if (v.empty()) return interval();
  interval r = v[0];
  for (std::size_t i = 1; i < v.size(); ++i) r = Hull(r, v[i]);
  return r;
}
TAVORIN_ROUNDING_END
