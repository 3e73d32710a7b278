# The folders of the code form a line in which each may use only those before it:
#
#   files < interval < sets < observer < mission < plot < app < tools < python
#
# files/ is the staging of a run's output files, which knows nothing of missions; mission/
# runs a mission and reports to a view, which plot/ draws; app/ puts them together;
# python/ binds the core and the tools (not app/) for Python.
#
# A library made with tavorin_library() is compiled with the include folders of its own
# folder and of the libraries it links, and nothing else: every folder is reached through
# an include root of its own in the build tree, so an include that reaches upward does not
# compile, and linking a library of a later folder stops the configuration. Each header is
# also compiled on its own against its library, so that headers include what they use.
set(TAVORIN_LAYERS files interval sets observer mission plot app tools python)

# The include root of one folder: a folder in the build tree that holds only a link to it.
function(tavorin_include_root folder out)
  get_filename_component(name ${folder} NAME)
  string(REPLACE "/" "-" root_name ${folder})
  set(root ${PROJECT_BINARY_DIR}/include-roots/${root_name})
  if(NOT IS_SYMLINK ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${name} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(tavorin_layer_of_folder out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer ${folder})
  list(FIND TAVORIN_LAYERS ${layer} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${folder} is not one of the layers ${TAVORIN_LAYERS}")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# tavorin_library(<target> SOURCES <files> [HEADERS <files>] [LINKS <libraries>])
# A static library of the folder it is declared in, whose include root is that folder's
# layer (app/window/x.h is included as "app/window/x.h"). Its headers are those given, or
# every header of the folder.
# Position independent, and compiled as for a program: nothing of the module is interposed,
# only its entry point is seen from outside, and each thread's own variables (a few hundred
# bytes of working storage) are reached directly, not through the dynamic loader.
function(tavorin_position_independent target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET
                                             hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition -ftls-model=initial-exec)
  target_compile_definitions(${target} PRIVATE TAVORIN_POSITION_INDEPENDENT)
endfunction()

# The Python package links the libraries of the core and of the tools into a shared module,
# which needs them compiled position independent; the programs keep the libraries as they
# are, since position independent code runs some 3 % more instructions in a replay. So each
# of those libraries has a twin, <target>_pic, of the same sources compiled for the module,
# linking the twins of what the library links.
function(tavorin_position_independent_twin target root sources links)
  if(NOT TAVORIN_BUILD_PYTHON)
    return()
  endif()
  # Only libraries that need no Qt, and whose own libraries have twins.
  foreach(library ${links})
    if(library MATCHES "^Qt")
      return()
    endif()
    if(TARGET ${library} AND NOT TARGET ${library}_pic)
      get_target_property(library_layer ${library} TAVORIN_LAYER)
      if(library_layer)
        return()
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "TARGET_OBJECTS:([A-Za-z0-9_]+)>" "TARGET_OBJECTS:\\1_pic>" pic_sources
                       "${sources}")
  set(pic_links)
  foreach(library ${links})
    if(TARGET ${library}_pic)
      list(APPEND pic_links ${library}_pic)
    else()
      list(APPEND pic_links ${library})
    endif()
  endforeach()
  add_library(${target}_pic STATIC EXCLUDE_FROM_ALL ${pic_sources})
  tavorin_position_independent(${target}_pic)
  target_include_directories(${target}_pic PUBLIC ${root})
  target_link_libraries(${target}_pic PUBLIC tavorin_flags ${pic_links})
endfunction()

function(tavorin_library target)
  cmake_parse_arguments(L "" "" "SOURCES;HEADERS;LINKS" ${ARGN})
  tavorin_layer_of_folder(layer)
  list(FIND TAVORIN_LAYERS ${layer} rank)
  foreach(library ${L_LINKS})
    if(TARGET ${library})
      get_target_property(library_layer ${library} TAVORIN_LAYER)
      if(library_layer)
        list(FIND TAVORIN_LAYERS ${library_layer} library_rank)
        if(library_rank GREATER rank)
          message(FATAL_ERROR "${target} in ${layer}/ links ${library} of ${library_layer}/, "
                              "which comes later in the layers ${TAVORIN_LAYERS}")
        endif()
      endif()
    endif()
  endforeach()

  add_library(${target} STATIC ${L_SOURCES})
  set_target_properties(${target} PROPERTIES TAVORIN_LAYER ${layer})
  tavorin_include_root(${layer} root)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC tavorin_flags ${L_LINKS})
  tavorin_position_independent_twin(${target} ${root} "${L_SOURCES}" "${L_LINKS}")

  if(L_HEADERS)
    list(TRANSFORM L_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(checks)
  foreach(header ${headers})
    file(RELATIVE_PATH included ${PROJECT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER ${included} check_name)
    set(check ${CMAKE_CURRENT_BINARY_DIR}/header-checks/${check_name}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${included}\"\n")
    list(APPEND checks ${check})
  endforeach()
  if(checks)
    add_library(${target}_headers OBJECT ${checks})
    target_link_libraries(${target}_headers PRIVATE ${target})
  endif()
endfunction()
