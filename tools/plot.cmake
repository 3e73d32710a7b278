# The plotting tool: the readers of a run's files, the drawing module and the script that
# runs it, copied into the build folder (with the version filled in) and installed. Needs
# Debian's python3-matplotlib.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin_runs.py ${CMAKE_CURRENT_BINARY_DIR}/tavorin_runs.py
               COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin_plot.py ${CMAKE_CURRENT_BINARY_DIR}/tavorin_plot.py
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin-plot ${CMAKE_CURRENT_BINARY_DIR}/tavorin-plot
               COPYONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/tavorin-plot DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavorin_runs.py ${CMAKE_CURRENT_BINARY_DIR}/tavorin_plot.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin/python)
