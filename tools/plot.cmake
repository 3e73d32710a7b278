# The plotting tool, tavorin-plot: python3 -m tavorin.plot (python/tavorin/plot/), with
# Debian's python3-matplotlib.
tavorin_python_launcher(tavorin-plot)
