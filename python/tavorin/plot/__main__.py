"""python3 -m tavorin.plot: tavorin-plot."""

import sys

from tavorin.plot.cli import main

if __name__ == "__main__":
    sys.exit(main())
