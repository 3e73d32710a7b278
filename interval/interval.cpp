#include "interval/interval.h"

#include <ostream>

interval Hull(const std::vector<interval>& v) {
  if (v.empty()) return interval();
  interval r = v[0];
  for (std::size_t i = 1; i < v.size(); ++i) r = Hull(r, v[i]);
  return r;
}

std::ostream& operator<<(std::ostream& os, const interval& x) {
  if (x.isempty) return os << "EmptyInterval";
  if (!(x.inf < x.sup) && !(x.inf > x.sup)) return os << x.inf;
  os << "[";
  os.precision(14);
  os << x.inf << ", ";
  os.precision(14);
  os << x.sup << "] ";
  return os;
}
