# The mission simulator: scenarios, the simulated vehicle and its sensors, the files.
tavorin_library(
  tavorin_simulation
  SOURCES scenario.cpp scenario_options.cpp simulation.cpp mission_files.cpp waypoint_file.cpp
  HEADERS scenario.h scenario_options.h simulation.h mission_files.h waypoint_file.h
  LINKS tavorin_truth tavorin_mission tavorin_files)

find_package(CLI11 REQUIRED)
add_executable(tavorin-simulate ${CMAKE_CURRENT_LIST_DIR}/simulate.cpp)
target_link_libraries(tavorin-simulate PRIVATE tavorin_simulation tavorin_map_file CLI11::CLI11)
target_link_libraries(tavorin-simulate PRIVATE tavorin_build_version)
install(TARGETS tavorin-simulate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
