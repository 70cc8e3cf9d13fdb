# The Windows resource of a program: its icon and version information.
function(bw_windows_resource target description)
  get_target_property(BW_EXE ${target} OUTPUT_NAME)
  if(NOT BW_EXE)
    set(BW_EXE ${target})
  endif()
  set(BW_DESCRIPTION "${description}")
  set(BW_ICO ${BW_RENDERED_ICONS}/balkwerk.ico)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
