# The plotting tool: the readers of a run's files, the drawing modules (a run, runs compared,
# a paving, a sweep's results), the staged writing of the files, and the script that runs
# them, copied into the build folder (with the version filled in) and installed. Needs
# Debian's python3-matplotlib.
foreach(module tavorin_runs.py tavorin_sweep_plot.py tavorin_compare_plot.py
               tavorin_paving_plot.py tavorin_staged_output.py)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${module} ${CMAKE_CURRENT_BINARY_DIR}/${module} COPYONLY)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin_plot.py ${CMAKE_CURRENT_BINARY_DIR}/tavorin_plot.py
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin-plot ${CMAKE_CURRENT_BINARY_DIR}/tavorin-plot
               COPYONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/tavorin-plot DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavorin_runs.py ${CMAKE_CURRENT_BINARY_DIR}/tavorin_plot.py
              ${CMAKE_CURRENT_BINARY_DIR}/tavorin_sweep_plot.py
              ${CMAKE_CURRENT_BINARY_DIR}/tavorin_compare_plot.py
              ${CMAKE_CURRENT_BINARY_DIR}/tavorin_paving_plot.py
              ${CMAKE_CURRENT_BINARY_DIR}/tavorin_staged_output.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin/python)
