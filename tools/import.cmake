# The importer of recorded logs, tavorin-import: python3 -m tavorin.importer
# (python/tavorin/importer.py), which calls tavorin-map for the mission's observer.txt.
tavorin_python_launcher(tavorin-import)
