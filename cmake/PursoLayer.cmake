# purso_layer(<target> [EXCLUDE <regex>] [DEPENDS <targets>...] [PRIVATE_DEPENDS <targets>...])
#
# Declares the folder's static library: every .cpp and .h of the folder, its
# .ui and .qrc files when it has any, and the libraries it may use. DEPENDS are
# the layers below it (and Qt modules) that its headers expose; PRIVATE_DEPENDS
# stay inside it (the database engines of platform/db). Which folder may
# include which is checked by the layering test against PURSO_LAYERS.
function(purso_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "EXCLUDE" "DEPENDS;PRIVATE_DEPENDS")
  if(LAYER_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "purso_layer(${name}): unknown arguments ${LAYER_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(LAYER_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${LAYER_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS} PRIVATE ${LAYER_PRIVATE_DEPENDS})
endfunction()
