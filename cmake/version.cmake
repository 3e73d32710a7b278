# The commit a build comes from, as `git describe --always --dirty` gives it when the tree is
# configured ("unknown" outside a git checkout, as in a tarball). The configuration runs
# again when HEAD moves, so that a commit or a checkout is seen by the next build; only the
# one generated source changes then.
set(TAVORIN_COMMIT unknown)
find_package(Git QUIET)
if(GIT_FOUND)
  # A tree unpacked inside another checkout is no checkout of its own.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top_level ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} describe --always --dirty
                          --abbrev=12
                  OUTPUT_VARIABLE described RESULT_VARIABLE described_status ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
  if(top_level)
    file(REAL_PATH "${top_level}" top_level)
  endif()
  if(described_status EQUAL 0 AND described AND top_level STREQUAL source_dir)
    set(TAVORIN_COMMIT ${described})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
                            --git-path logs/HEAD
                    OUTPUT_VARIABLE head_log ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(head_log AND EXISTS ${head_log})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                                   ${head_log})
    endif()
  endif()
endif()
message(STATUS "Tavorin ${PROJECT_VERSION}, commit ${TAVORIN_COMMIT}")
