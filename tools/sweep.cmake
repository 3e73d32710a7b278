# Parameter sweeps: tavorin-sweep (python3 -m tavorin.sweep, python/tavorin/sweep/) runs
# tavorin over missions and settings and collects one results table, with
# tavorin-sweep-measure giving each run's figures; `tavorin-plot sweep` draws a table. The
# sweep finds tavorin, tavorin-simulate and tavorin-sweep-measure beside the package.
find_package(CLI11 REQUIRED)
add_executable(tavorin-sweep-measure ${CMAKE_CURRENT_LIST_DIR}/sweep_measure.cpp)
target_link_libraries(tavorin-sweep-measure PRIVATE tavorin_evaluation tavorin_observer
                                                    CLI11::CLI11)
install(TARGETS tavorin-sweep-measure RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

target_link_libraries(tavorin-sweep-measure PRIVATE tavorin_build_version)
tavorin_python_launcher(tavorin-sweep)
