#!/usr/bin/python3
"""Writes room-log.csv, the log of examples/room as a vehicle's own logger might have
written it: named columns in another order, the time in milliseconds, the angles in degrees,
the turn rate in degrees per second, a column the replay has no use for, and no extra
column. Each angle is the shortest decimal of degrees that tavorin-import turns back into
the very double of examples/room/data.txt, so that the imported mission replays to the same
log byte for byte.

    python3 examples/import/make_log.py [examples/room/data.txt] [examples/import/room-log.csv]
"""
import decimal
import sys
from decimal import Decimal

CONTEXT = decimal.Context(prec=60)
PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459230781640629")
DEGREE = CONTEXT.divide(PI, Decimal(180))


def degrees(text):
    """The shortest decimal of degrees whose value in radians, rounded to a double, is the
    double the text of radians reads as."""
    radians = float(text)
    if radians == 0:
        return "-0" if text.startswith("-") else "0"
    exact = CONTEXT.divide(Decimal(radians), DEGREE)
    for digits in range(1, 40):
        candidate = decimal.Context(prec=digits).plus(exact)
        if float(CONTEXT.multiply(candidate, DEGREE)) == radians:
            return format(candidate, "f") if abs(candidate.adjusted()) < 12 else str(candidate)
    raise ValueError(f"no decimal of degrees gives {text}")


def milliseconds(text):
    return format(Decimal(text).scaleb(3).normalize(), "f")


def main(source="examples/room/data.txt", target="examples/import/room-log.csv"):
    rows = ["t_ms,compass_deg,yaw_rate_dps,thrust,sonar_range_m,sonar_bearing_deg,depth_m,"
            "battery_v"]
    with open(source) as f:
        for line in f:
            if line.startswith("%"):
                continue
            time, depth, beam, range_, heading, turn_rate, propulsion, _extra = line.split()[:8]
            rows.append(",".join([milliseconds(time), degrees(heading), degrees(turn_rate),
                                  propulsion, range_, degrees(beam), depth, "24.1"]))
    with open(target, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
