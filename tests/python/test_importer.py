"""tavorin.importer as a module: each value the double nearest to what the table's text
says in Tavorin's units, and what it refuses, naming the file and the line, writing
nothing. tests/tools/import_test.py imports the room's log end to end."""

import math
import re

import pytest

from tavorin import importer

DESCRIPTION = ('[time]\ncolumn = "t"\nunit = "ms"\nmax_gap = 250\n[beam]\ncolumn = "b"\n'
               'unit = "deg"\n[range]\ncolumn = "r"\nscale = 0.001\n[heading]\ncolumn = "h"\n'
               'unit = "deg"\n[turn_rate]\ncolumn = "w"\nunit = "deg/s"\n'
               '[propulsion]\nvalue = 3\n')


@pytest.fixture
def description(tmp_path):
    path = tmp_path / "d.toml"
    path.write_text(DESCRIPTION)
    return importer.read_description(path)


def test_values_are_the_doubles_nearest_the_texts_in_tavorins_units(tmp_path, description):
    table = tmp_path / "t.csv"
    table.write_text("t,b,r,h,w\n0,0,1,0,0\n217,180,2500,-90,45\n")
    first, second = importer.read_samples(table, description)
    assert (second.line, second.values["time"]) == (3, 0.217)
    assert second.values["beam"] == math.pi and second.values["heading"] == -math.pi / 2
    assert second.values["turn_rate"] == math.pi / 4 and second.values["range"] == 2.5
    assert (second.values["propulsion"], second.values["depth"]) == (3.0, 0.0)
    text = importer.data_text([first, second], "a title")
    assert text.splitlines()[3] == "0.217 0.0 3.141592653589793 2.5 -1.5707963267948966 " \
                                   "0.7853981633974483 3.0 0.0"


@pytest.mark.parametrize("row, says", [
    ("-50,0,1,0,0", "t.csv:4: t is -50 ms, before the previous row's 100 ms"),
    ("400,0,1,0,0", "t.csv:4: t is 400 ms, 300 ms after the previous row, more than max_gap"),
    ("200,0,,0,0", "t.csv:4: r has no value"),
    ("200,0,1,1e999,0", "t.csv:4: h is '1e999', too large for a double once in Tavorin's"),
    ("200,0,1", "t.csv:4: holds 3 fields; the header names 5"),
])
def test_a_bad_row_is_refused_naming_its_line_and_nothing_is_written(tmp_path, row, says):
    (tmp_path / "t.csv").write_text(f"t,b,r,h,w\n0,0,1,0,0\n100,0,1,0,0\n{row}\n")
    (tmp_path / "d.toml").write_text(DESCRIPTION)
    with pytest.raises(importer.InputError, match=re.escape(says)):
        importer.import_mission(tmp_path / "t.csv", tmp_path / "d.toml", tmp_path / "out", [])
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("change, says", [
    (("[propulsion]\nvalue = 3\n", ""), "d.toml: give either [propulsion] or [speed]"),
    (('unit = "deg/s"', 'unit = "rpm"'), "[turn_rate]: unit is one of rad/s, deg/s, not 'rpm'"),
    (("max_gap = 250", "max_gap = 0"), "[time]: max_gap must be above 0"),
])
def test_a_bad_description_is_refused_naming_its_table(tmp_path, change, says):
    (tmp_path / "d.toml").write_text(DESCRIPTION.replace(*change))
    with pytest.raises(importer.InputError, match=re.escape(says)):
        importer.read_description(tmp_path / "d.toml")
