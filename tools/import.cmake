# The importer of recorded logs (Python, Debian's python3): the module, with the version
# filled in, and the script that runs it, copied into the build folder and installed. It
# calls tavorin-map for the mission's observer.txt.
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin_import.py
               ${CMAKE_CURRENT_BINARY_DIR}/tavorin_import.py @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin-import ${CMAKE_CURRENT_BINARY_DIR}/tavorin-import
               COPYONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/tavorin-import DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavorin_import.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin/python)
