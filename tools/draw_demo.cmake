# A picture of every drawing the panes show, saved as bitmaps; needs the raster back end.
if(TAVORIN_BUILD_GUI)
  add_executable(tavorin-draw-demo ${CMAKE_CURRENT_LIST_DIR}/draw_demo.cpp)
  target_link_libraries(tavorin-draw-demo PRIVATE tavorin_app)
endif()
