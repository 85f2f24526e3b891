# tarn_embed_page(TARGET DIR ICON_TABLE TABLES... ICON_DIR SVGS): compiles every file directly in DIR,
# and an icon sprite "icons.svg" made from the TABLES (system symbol -> icon name) and the icon set's
# SVGS folder, into TARGET as bytes, through a generated EmbeddedPageFiles.cpp that defines
# tarn::web::embeddedPageFiles(). Re-generated when a file changes; a new file is picked up at the
# next configure.
function(tarn_embed_page target dir)
  cmake_parse_arguments(ARG "" "ICON_DIR" "ICON_TABLE" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT files)
  set(generated ${CMAKE_BINARY_DIR}/generated/${target})
  set(sprite ${generated}/icons.svg)
  if(NOT EXISTS ${ARG_ICON_DIR})
    message(WARNING "The icon set is missing (${ARG_ICON_DIR}); run scripts/setup.sh. "
                    "The page will draw empty squares for icons.")
  endif()
  file(GLOB icon_files ${ARG_ICON_DIR}/*.svg)  # no CONFIGURE_DEPENDS: thousands of files
  add_custom_command(
    OUTPUT ${sprite}
    COMMAND ${CMAKE_COMMAND} "-DTABLE=${ARG_ICON_TABLE}" "-DSVG_DIR=${ARG_ICON_DIR}" "-DOUTPUT=${sprite}"
            -P ${CMAKE_SOURCE_DIR}/cmake/IconSprite.cmake
    DEPENDS ${ARG_ICON_TABLE} ${CMAKE_SOURCE_DIR}/cmake/IconSprite.cmake
    COMMENT "Building the icon sprite"
    VERBATIM)
  set(output ${generated}/EmbeddedPageFiles.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DFILES=${files};${sprite}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${files} ${sprite} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding the page's files"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
