// An axis-aligned box: a vector of interval coordinates numbered from 1 to dim().
// A box is empty when its dimension is 0 or one of its coordinates is empty; a freshly
// sized box holds default (empty) intervals until its coordinates are written.
#pragma once

#include <array>
#include <vector>

#include "interval/interval.h"

class box {
 public:
  box() = default;
  explicit box(int n);
  box(const box&) = default;
  box(box&&) = default;
  box& operator=(box&&) = default;
  // A copy between boxes held inline leaves the heap's vector alone: the estimator copies
  // pose boxes in its inner loops.
  box& operator=(const box& other) {
    dim_ = other.dim_;
    small_ = other.small_;
    if (!large_.empty() || !other.large_.empty()) large_ = other.large_;
    return *this;
  }

  int dim() const { return dim_; }
  // 1-based, unchecked.
  interval& operator[](int i) { return data()[i - 1]; }
  const interval& operator[](int i) const { return data()[i - 1]; }

  bool is_empty() const {
    if (dim_ == 0) return true;
    const interval* c = data();
    for (int i = 0; i < dim_; ++i)
      if (c[i].isempty) return true;
    return false;
  }
  // Ties go to the lowest index; an empty coordinate (width -1) loses to any other.
  int widest_coordinate() const;
  // sup - inf of the widest coordinate, read from the stored bounds.
  double max_width() const;
  // Splits across the widest coordinate; first gets the lower part.
  void bisect(box& first, box& second) const;
  // Splits coordinate k at (lo + 1.01 hi) / 2.01, slightly above the midpoint.
  void bisect_at(int k, box& first, box& second) const;

  friend bool operator==(const box& a, const box& b);

 private:
  // The estimator copies pose boxes in its inner loops, so boxes of up to three
  // coordinates keep them inline and never allocate; larger ones use the heap.
  static constexpr int inline_capacity = 3;

  interval* data() { return dim_ <= inline_capacity ? small_.data() : large_.data(); }
  const interval* data() const { return dim_ <= inline_capacity ? small_.data() : large_.data(); }

  int dim_ = 0;
  std::array<interval, inline_capacity> small_{};
  std::vector<interval> large_;
};

TAVORIN_ROUNDING_BEGIN
// Coordinate-wise sum with a's dimension; b must have at least as many coordinates. Defined
// here, so that it rounds as its caller does.
inline box operator+(const box& a, const box& b) {
  box s(a.dim());
  for (int i = 1; i <= a.dim(); ++i) s[i] = a[i] + b[i];
  return s;
}
TAVORIN_ROUNDING_END

// The largest move of any bound between a and b; -1 when a coordinate of either is empty.
double Distance(const box& a, const box& b);
// An empty box never widens a hull.
box Hull(const box& a, const box& b);
// Dimension 0 for an empty vector.
box Hull(const std::vector<box>& v);
