# Benchmarks: every benchmarks/<Name>.cpp is one executable "bench_<Name>"
# that times itself and prints figures. They are built with everything else
# but never run by ctest: speed is reported, not asserted.
#
# -DLARCHMERE_BENCHMARKS=OFF leaves them out of a build made to run the tests
# alone (the ARM cross build, whose tests run under an emulator).
option(LARCHMERE_BENCHMARKS "Build the benchmarks" ON)
if(NOT LARCHMERE_BENCHMARKS)
    return()
endif()

file(GLOB larchmere_benchmark_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/benchmarks/*.cpp")

# The comparison with the tape simulator hosts it through lilv
# (scripts/setup.sh installs both); without lilv it is left out.
pkg_check_modules(LARCHMERE_LILV QUIET IMPORTED_TARGET lilv-0)
if(NOT LARCHMERE_LILV_FOUND)
    list(FILTER larchmere_benchmark_sources EXCLUDE REGEX "TapeSimulatorComparison[.]cpp$")
endif()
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

if(TARGET bench_TapeSimulatorComparison)
    target_link_libraries(bench_TapeSimulatorComparison PRIVATE PkgConfig::LARCHMERE_LILV)
    target_compile_definitions(bench_TapeSimulatorComparison PRIVATE "LARCHMERE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
endif()

# The performance report writes docs/ in the checkout unless told otherwise;
# the one-run benchmark writes its section of it when asked.
foreach(writer IN ITEMS bench_PerformanceReport bench_OneRunCallbacks)
    if(TARGET ${writer})
        target_compile_definitions(${writer} PRIVATE "LARCHMERE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
    endif()
endforeach()
