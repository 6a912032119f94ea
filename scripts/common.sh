# Shared by the project's scripts: paths and the configure/build steps.
# Source it; it defines functions only.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# LARCHMERE_VERSION, JUCE_VERSION, VST3SDK_VERSION
source "$repo_root/versions.env"
# What scripts/setup.sh fetches, and where CMake finds JUCE (scripts/cache-folder.sh).
cache_dir=$("$repo_root/scripts/cache-folder.sh")
build_dir=${LARCHMERE_BUILD_DIR:-$repo_root/build}
vst3_bundle="$build_dir/LarchmereTapeDelay_artefacts/Release/VST3/Larchmere Tape Delay.vst3"
lv2_bundle="$build_dir/LarchmereTapeDelay_artefacts/Release/LV2/Larchmere Tape Delay.lv2"
standalone_app="$build_dir/LarchmereTapeDelay_artefacts/Release/Standalone/Larchmere Tape Delay"
render_tool="$build_dir/larchmere-render"
validator="$cache_dir/vst3sdk-$VST3SDK_VERSION/bin/validator"

# The instrumented build: Clang with AddressSanitizer, UBSan and the fuzzers'
# coverage (cmake/Fuzzers.cmake). The sanitizer tests and the fuzzers share it,
# so JUCE is compiled once for both.
fuzz_dir=${LARCHMERE_FUZZ_BUILD_DIR:-$repo_root/build-fuzz}

# The fuzz targets (tests/fuzz/targets/<name>.cpp), each with its corpus in
# tests/fuzz/corpus/<name>/: run by scripts/test-hostile.sh, their corpora
# replayed by scripts/test-sanitizers.sh.
fuzz_targets=(StateBlob PresetFile LayoutJson CutText RenderSet AudioFile Vst3State OctaveFrames)

configure_fuzz_build() {
    CC=clang CXX=clang++ cmake -S "$repo_root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLARCHMERE_FUZZ=ON -DBUILD_TESTING=ON > /dev/null
}

configure() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

# The 64-bit ARM cross build (scripts/test-arm64.sh, scripts/package.sh
# --arch arm64), from the committed toolchain file; no benchmarks, since its
# programs run here only under the emulator.
arm64_build_dir=${LARCHMERE_ARM64_BUILD_DIR:-$repo_root/build-arm64}
configure_arm64() {
    cmake -S "$repo_root" -B "$arm64_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/toolchains/aarch64-linux-gnu.cmake" -DLARCHMERE_BENCHMARKS=OFF "$@"
}

build() {
    cmake --build "$build_dir" "$@"
}

# Runs a command with a virtual display when there is no real one. The
# tests that open windows each connect to it in a process of their own, and
# ctest runs two at once. Xvfb resets itself whenever its last client leaves,
# and a client that connects during that reset is refused: one test ending
# as another starts failed to reach the display. -noreset keeps the server
# as it is between clients.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"
    fi
}
