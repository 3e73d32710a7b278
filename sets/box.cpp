/*
 * Bisection picks the widest coordinate and cuts there, while Distance and the pairwise Hull go
 * coordinate by coordinate. Their loops run to a's dimension, so b needs at least as many
 * coordinates.
 */
#include "sets/box.h"

#include <algorithm>
#include <cmath>

box::box(int n) : dim_(n > 0 ? n : 0) {
  if (dim_ > inline_capacity) large_.resize(static_cast<std::size_t>(dim_));
}

bool operator==(const box& a, const box& b) {
  return a.dim() == b.dim() && std::equal(a.data(), a.data() + a.dim(), b.data());
}

// Coordinate 1 is read before the loop, so the box must have a dimension of at least 1.
int box::widest_coordinate() const {
  double best = Width((*this)[1]);
  int index = 1;
  for (int i = 2; i <= dim(); ++i) {
    const double w = Width((*this)[i]);
    if (w > best) {
      best = w;
      index = i;
    }
  }
  return index;
}

double box::max_width() const {
  const interval& c = (*this)[widest_coordinate()];
  return c.sup - c.inf;
}

void box::bisect(box& first, box& second) const { bisect_at(widest_coordinate(), first, second); }

void box::bisect_at(int k, box& first, box& second) const {
  first = *this;
  second = *this;
  const double lo = (*this)[k].inf;
  const double hi = (*this)[k].sup;
  // Both halves keep c as a bound, so no point between them is lost: [0, 2.01] gives [0, 1.01] and
  // [1.01, 2.01].
  const double c = (lo + 1.01 * hi) / 2.01;
  first[k].sup = c;
  second[k].inf = c;
}

double Distance(const box& a, const box& b) {
  double d = 0;
  for (int i = 1; i <= a.dim(); ++i) {
    if (a[i].isempty || b[i].isempty) return -1;
    const double di = std::max(std::fabs(a[i].sup - b[i].sup), std::fabs(a[i].inf - b[i].inf));
    d = std::max(d, di);
  }
  return d;
}

box Hull(const box& a, const box& b) {
  if (a.is_empty()) return b;
  if (b.is_empty()) return a;
  box h(a.dim());
  for (int i = 1; i <= a.dim(); ++i) h[i] = Hull(a[i], b[i]);
  return h;
}

box Hull(const std::vector<box>& v) {
  if (v.empty()) return box();
  // An empty v[0] drops out at the next box, which Hull returns unchanged.
  box h = v[0];
  for (std::size_t i = 1; i < v.size(); ++i) h = Hull(h, v[i]);
  return h;
}
