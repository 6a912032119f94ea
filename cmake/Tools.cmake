# Programs beside the plug-in, in tools/ by who they are for:
#   tools/shipped/       what we install with the plug-in (larchmere-render)
#                        and the pieces it links;
#   tools/developer/     tools for working on the product (the faceplate
#                        artwork generator);
#   tools/test-support/  programs only the tests run (the echo-times probe,
#                        the render comparison).
# Every tools/<audience>/<name>/ with a CMakeLists.txt is added; each links
# the LarchmereTapeDelay library. How the tests use them is said in
# cmake/Tests.cmake, not here.
file(GLOB larchmere_tool_lists CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/*/*/CMakeLists.txt")
# A cross build (the ARM one) builds only the shipped tools by default: the
# others are used on the machine that builds, from its own native build.
foreach(list_file IN LISTS larchmere_tool_lists)
    get_filename_component(tool_dir "${list_file}" DIRECTORY)
    if(CMAKE_CROSSCOMPILING AND NOT tool_dir MATCHES "/tools/shipped/")
        add_subdirectory("${tool_dir}" EXCLUDE_FROM_ALL)
    else()
        add_subdirectory("${tool_dir}")
    endif()
endforeach()
