# The mission simulator: scenarios, the simulated vehicle and its sensors, the files.
add_library(tavorin_simulation STATIC ${CMAKE_CURRENT_LIST_DIR}/scenario.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/simulation.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/mission_files.cpp)
target_link_libraries(tavorin_simulation PUBLIC tavorin_truth tavorin_observer)

find_package(CLI11 REQUIRED)
add_executable(tavorin-simulate ${CMAKE_CURRENT_LIST_DIR}/simulate.cpp)
target_link_libraries(tavorin-simulate PRIVATE tavorin_simulation CLI11::CLI11)
