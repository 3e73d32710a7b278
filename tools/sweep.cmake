# Parameter sweeps: tavorin-sweep (Python) runs tavorin over missions and settings and
# collects one results table, with tavorin-sweep-measure giving each run's figures;
# `tavorin-plot sweep` draws a table. The script is copied beside the binaries, where it
# looks for tavorin, tavorin-simulate and tavorin-sweep-measure.
find_package(CLI11 REQUIRED)
add_executable(tavorin-sweep-measure ${CMAKE_CURRENT_LIST_DIR}/sweep_measure.cpp)
target_link_libraries(tavorin-sweep-measure PRIVATE tavorin_evaluation tavorin_observer
                                                    CLI11::CLI11)
install(TARGETS tavorin-sweep-measure RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

target_link_libraries(tavorin-sweep-measure PRIVATE tavorin_build_version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin-sweep ${CMAKE_CURRENT_BINARY_DIR}/tavorin-sweep
               @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/tavorin-sweep DESTINATION ${CMAKE_INSTALL_BINDIR})
