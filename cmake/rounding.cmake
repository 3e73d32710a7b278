# The estimator's arithmetic is compiled twice (interval/rounding.h): as it is, with bounds
# rounded to nearest, and with TAVORIN_OUTWARD_ROUNDING, which steps them outward. The second
# compilation of a folder's sources is an object library that goes into the folder's own
# library, so each layer stays one library and a run picks the rounding when it starts.
#
# tavorin_outward_objects(<target> SOURCES <files> [LINKS <libraries>])
function(tavorin_outward_objects target)
  cmake_parse_arguments(O "" "" "SOURCES;LINKS" ${ARGN})
  tavorin_layer_of_folder(layer)
  tavorin_include_root(${layer} root)
  add_library(${target} OBJECT ${O_SOURCES})
  target_include_directories(${target} PRIVATE ${root})
  target_compile_definitions(${target} PRIVATE TAVORIN_OUTWARD_ROUNDING)
  target_link_libraries(${target} PRIVATE tavorin_flags ${O_LINKS})
  if(TAVORIN_BUILD_PYTHON)
    # For the position independent twin of the folder's library (cmake/layers.cmake).
    add_library(${target}_pic OBJECT EXCLUDE_FROM_ALL ${O_SOURCES})
    tavorin_position_independent(${target}_pic)
    target_include_directories(${target}_pic PRIVATE ${root})
    target_compile_definitions(${target}_pic PRIVATE TAVORIN_OUTWARD_ROUNDING)
    target_link_libraries(${target}_pic PRIVATE tavorin_flags ${O_LINKS})
  endif()
endfunction()
