# Run at every build (cmake -P): writes the version source from its template with the commit
# the tree is at now. configure_file leaves an unchanged output untouched, so that only an
# edit, a commit or a checkout rebuilds it.
#   cmake -DSOURCE_DIR=... -DGIT=... -DVERSION=... -DTEMPLATE=... -DOUTPUT=... -P this
include(${CMAKE_CURRENT_LIST_DIR}/commit_of_tree.cmake)
tavorin_commit_of_tree("${SOURCE_DIR}" "${GIT}" TAVORIN_COMMIT)
set(PROJECT_VERSION ${VERSION})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
