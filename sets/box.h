// An axis-aligned box: a vector of interval coordinates numbered from 1 to dim().
// A box is empty when its dimension is 0 or one of its coordinates is empty; a freshly
// sized box holds default (empty) intervals until its coordinates are written.
#pragma once

#include <vector>

#include "interval/interval.h"

class box {
 public:
  box() = default;
  explicit box(int n) : coordinates_(n > 0 ? static_cast<std::size_t>(n) : 0) {}

  int dim() const { return static_cast<int>(coordinates_.size()); }
  // 1-based, unchecked.
  interval& operator[](int i) { return coordinates_[static_cast<std::size_t>(i - 1)]; }
  const interval& operator[](int i) const { return coordinates_[static_cast<std::size_t>(i - 1)]; }

  bool is_empty() const;
  // Ties go to the lowest index; an empty coordinate (width -1) loses to any other.
  int widest_coordinate() const;
  // sup - inf of the widest coordinate, read from the stored bounds.
  double max_width() const;
  // Splits across the widest coordinate; first gets the lower part.
  void bisect(box& first, box& second) const;
  // Splits coordinate k at (lo + 1.01 hi) / 2.01, slightly above the midpoint.
  void bisect_at(int k, box& first, box& second) const;

  friend bool operator==(const box&, const box&) = default;

 private:
  std::vector<interval> coordinates_;
};

// Coordinate-wise sum with a's dimension; b must have at least as many coordinates.
box operator+(const box& a, const box& b);
// The largest move of any bound between a and b; -1 when a coordinate of either is empty.
double Distance(const box& a, const box& b);
// An empty box never widens a hull.
box Hull(const box& a, const box& b);
// Dimension 0 for an empty vector.
box Hull(const std::vector<box>& v);
