# The commit a build comes from (cmake/commit_of_tree.cmake), shown when the tree is
# configured and written into the version source at every build, so that an edit or a commit
# since the configuration is seen by the next build; only that one generated source changes
# then.
find_package(Git QUIET)
include(${CMAKE_CURRENT_LIST_DIR}/commit_of_tree.cmake)
tavorin_commit_of_tree("${PROJECT_SOURCE_DIR}" "${GIT_EXECUTABLE}" TAVORIN_COMMIT)
message(STATUS "Tavorin ${PROJECT_VERSION}, commit ${TAVORIN_COMMIT}")
