"""The core's interval arithmetic from Python, in both roundings, on intervals and on
arrays of them."""

import math

import numpy as np
import pytest

import tavorin
from tavorin import Box, Interval


def test_the_operators_round_to_nearest_and_outward_encloses_them():
    x, y = Interval(0.1, 0.2), Interval(0.3)
    for name in ("add", "sub", "mul", "div"):
        near = getattr(tavorin.nearest, name)(x, y)
        out = getattr(tavorin.outward, name)(x, y)
        assert out.lo < near.lo and near.hi < out.hi, name
    assert x + y == tavorin.nearest.add(x, y) and 2 * x == Interval(0.2, 0.4)
    assert Interval().is_empty and math.isnan(Interval().lo)
    assert tavorin.nearest.sin(Interval(0, math.pi)).hi == 1


def test_array_forms_give_the_intervals_one_by_one():
    bounds = np.array([[0.0, 1.0], [2.0, 3.5], [np.nan, np.nan], [-1.0, 4.0]])
    for name in ("sin", "cos", "sqr", "sqrt", "neg"):
        f = getattr(tavorin.outward, name)
        one_by_one = [f(Interval(*b) if not np.isnan(b[0]) else Interval()) for b in bounds]
        expected = np.array([[i.lo, i.hi] for i in one_by_one])
        assert np.array_equal(f(bounds), expected, equal_nan=True), name


def test_contractors_narrow_their_intervals_in_place():
    z, x, y = Interval(1, 2), Interval(0, 10), Interval(0.5, 0.75)
    tavorin.nearest.cadd(z, x, y)
    assert x == Interval(0.25, 1.5) and y == Interval(0.5, 0.75)
    s, a = Interval(2, 3), Interval(-10, 10)
    tavorin.nearest.csin(s, a)
    assert s.is_empty or a.is_empty


def test_a_paving_with_a_contractor_of_python():
    # The unit disk's points with x + y >= 1.
    def contract(b: Box) -> Box:
        x, y = b[0], b[1]
        s = Interval(1, 10)
        tavorin.nearest.cadd(s, x, y)
        return Box([x, y])

    hull, pieces = tavorin.nearest.pave(contract, Box([Interval(0, 1), Interval(0, 1)]), 20)
    assert not hull.is_empty and len(pieces) > 2
    assert all(p[0].hi + p[1].hi >= 1 for p in pieces)
    relaxed = tavorin.nearest.relaxed_intersection(
        Box([Interval(0, 10)]), 2, [Box([Interval(0, 2)]), Box([Interval(1, 3)]),
                                    Box([Interval(5, 6)])])
    assert relaxed[0] == Interval(1, 2)
