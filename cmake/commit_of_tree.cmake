# The commit a tree is at, as `git describe --always --dirty --abbrev=12` gives it ("unknown"
# outside a git checkout of its own, as in a tarball, or inside another project's checkout):
# sets OUT in the caller's scope. Used when the tree is configured and again at every build,
# so that an edit made since the configuration shows as -dirty.
function(tavorin_commit_of_tree source_dir git OUT)
  set(commit unknown)
  if(git)
    execute_process(COMMAND ${git} -C ${source_dir} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top_level ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${git} -C ${source_dir} describe --always --dirty --abbrev=12
                    OUTPUT_VARIABLE described RESULT_VARIABLE described_status ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${source_dir}" real_source)
    if(top_level)
      file(REAL_PATH "${top_level}" top_level)
    endif()
    # A tree unpacked inside another checkout is no checkout of its own.
    if(described_status EQUAL 0 AND described AND top_level STREQUAL real_source)
      set(commit ${described})
    endif()
  endif()
  set(${OUT} ${commit} PARENT_SCOPE)
endfunction()
