# Benchmarks: every benchmarks/<Name>.cpp is one executable "bench_<Name>"
# that times itself and prints figures. They are built with everything else
# but never run by ctest: speed is reported, not asserted.

file(GLOB larchmere_benchmark_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/benchmarks/*.cpp")
foreach(source IN LISTS larchmere_benchmark_sources)
    get_filename_component(name "${source}" NAME_WE)
    add_executable(bench_${name} "${source}")
    target_link_libraries(bench_${name} PRIVATE LarchmereTapeDelay)
    target_include_directories(bench_${name} PRIVATE "${CMAKE_SOURCE_DIR}/benchmarks" "${CMAKE_SOURCE_DIR}/tests")
endforeach()

# The renderer's speed benchmark uses the renderer's pieces.
if(TARGET bench_OfflineRenderSpeed)
    target_link_libraries(bench_OfflineRenderSpeed PRIVATE larchmere_render_core)
endif()

# The performance report writes docs/ in the checkout unless told otherwise.
if(TARGET bench_PerformanceReport)
    target_compile_definitions(bench_PerformanceReport PRIVATE "LARCHMERE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
endif()
