# The evaluation of a replay against the true trajectory; the truth file is shared with
# the simulator, which writes it.
tavorin_library(tavorin_truth SOURCES truth_file.cpp HEADERS truth_file.h number_text.h LINKS
                tavorin_interval)
tavorin_library(tavorin_evaluation SOURCES log_reader.cpp evaluation.cpp HEADERS log_reader.h
                evaluation.h LINKS tavorin_truth tavorin_build_version)

find_package(CLI11 REQUIRED)
add_executable(tavorin-evaluate ${CMAKE_CURRENT_LIST_DIR}/evaluate.cpp)
target_link_libraries(tavorin-evaluate PRIVATE tavorin_evaluation tavorin_observer tavorin_files
                                               tavorin_build_version CLI11::CLI11)
install(TARGETS tavorin-evaluate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
