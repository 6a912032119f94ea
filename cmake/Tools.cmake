# Command-line tools and generators: every tools/<name>/ with a
# CMakeLists.txt is added; each links the LarchmereTapeDelay library.
file(GLOB larchmere_tool_lists CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/*/CMakeLists.txt")
foreach(list_file IN LISTS larchmere_tool_lists)
    get_filename_component(tool_dir "${list_file}" DIRECTORY)
    add_subdirectory("${tool_dir}")
endforeach()
