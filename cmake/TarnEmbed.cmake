# tarn_embed_page(TARGET DIR): compiles every file directly in DIR into TARGET as bytes, through a
# generated EmbeddedPageFiles.cpp that defines tarn::web::embeddedPageFiles(). Re-generated when a
# file changes; a new file is picked up at the next configure.
function(tarn_embed_page target dir)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT files)
  set(output ${CMAKE_BINARY_DIR}/generated/${target}/EmbeddedPageFiles.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DFILES=${files}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding the page's files"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
