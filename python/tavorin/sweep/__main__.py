"""python3 -m tavorin.sweep: tavorin-sweep."""

import sys

from tavorin.sweep.cli import main

if __name__ == "__main__":
    sys.exit(main())
