# The evaluation of a replay against the true trajectory; the truth file is shared with
# the simulator, which writes it.
add_library(tavorin_truth STATIC ${CMAKE_CURRENT_LIST_DIR}/truth_file.cpp)
target_include_directories(tavorin_truth PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tavorin_truth PUBLIC tavorin_flags)

add_library(tavorin_evaluation STATIC ${CMAKE_CURRENT_LIST_DIR}/log_reader.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/evaluation.cpp)
target_link_libraries(tavorin_evaluation PUBLIC tavorin_truth)

find_package(CLI11 REQUIRED)
add_executable(tavorin-evaluate ${CMAKE_CURRENT_LIST_DIR}/evaluate.cpp)
target_link_libraries(tavorin-evaluate PRIVATE tavorin_evaluation tavorin_observer CLI11::CLI11)
