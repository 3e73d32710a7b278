"""python3 -m tavorin.importer: tavorin-import."""

import sys

from tavorin.importer.cli import main

if __name__ == "__main__":
    sys.exit(main())
