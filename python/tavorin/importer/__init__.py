"""A mission folder from a recorded log: a table with named columns (CSV) and a small TOML
description of its columns and units make data.txt; tavorin-map makes observer.txt from an
observer.txt and, when given, a GIS or CAD map.

Each value of data.txt is the double nearest to what the table's text says in Tavorin's
units (seconds, radians, radians per second, the map's unit), computed in decimal to 60
digits from the text itself, and written in its shortest round-trip form, so the replay
reads exactly that double. Nothing is resampled or filled in: a time that does not go
forward, a step longer than the description's max_gap, a missing value or a text that is no
number stops the import, naming the file and the line.

The functions are meant to be imported; tavorin.importer.cli.main is the command line of
tavorin-import (python3 -m tavorin.importer).
"""

from tavorin.importer.description import (QUANTITIES, SPEED, Column, Description,
                                          read_description)
from tavorin.importer.errors import InputError
from tavorin.importer.mission import import_mission, observer_text, window_size_of
from tavorin.importer.samples import Sample, data_text, read_samples, speeds_to_propulsion

__all__ = ["QUANTITIES", "SPEED", "Column", "Description", "InputError", "Sample", "data_text",
           "import_mission", "observer_text", "read_description", "read_samples",
           "speeds_to_propulsion", "window_size_of"]
