# Writes artefact-paths.sh into the build folder: where this build puts the
# VST3 and LV2 bundles, the standalone app and larchmere-render, as shell
# assignments that scripts/common.sh reads. The scripts then never guess a
# build type's folder or a file's name.
function(larchmere_write_artefact_paths)
    set(lines "# Written by cmake/ArtefactPaths.cmake at configure time.\n")
    if(TARGET LarchmereTapeDelay_VST3)
        string(APPEND lines "vst3_bundle='${LARCHMERE_VST3_BUNDLE}'\n")
    endif()
    if(TARGET LarchmereTapeDelay_LV2)
        string(APPEND lines "lv2_bundle='${LARCHMERE_LV2_BUNDLE}'\n")
    endif()
    if(TARGET LarchmereTapeDelay_Standalone)
        string(APPEND lines "standalone_app='$<TARGET_FILE:LarchmereTapeDelay_Standalone>'\n")
    endif()
    if(TARGET larchmere-render)
        string(APPEND lines "render_tool='$<TARGET_FILE:larchmere-render>'\n")
    endif()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/artefact-paths.sh" CONTENT "${lines}")
endfunction()
