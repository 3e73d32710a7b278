# Maps of GIS and CAD files, read with GDAL/OGR (Debian's libgdal-dev), for tavorin-map and
# tavorin-simulate; tavorin-import (Python) calls tavorin-map for its observer.txt.
find_package(GDAL CONFIG REQUIRED)
find_package(CLI11 REQUIRED)
tavorin_library(tavorin_map_file SOURCES map_file.cpp HEADERS map_file.h map_options.h
                LINKS tavorin_observer GDAL::GDAL CLI11::CLI11)

add_executable(tavorin-map ${CMAKE_CURRENT_LIST_DIR}/map_main.cpp)
target_link_libraries(tavorin-map PRIVATE tavorin_map_file tavorin_build_version)
install(TARGETS tavorin-map RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
