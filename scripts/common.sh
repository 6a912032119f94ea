# Shared by the project's scripts: paths and the configure/build steps.
# Source it; it defines functions only.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# LARCHMERE_VERSION, JUCE_VERSION, VST3SDK_VERSION
source "$repo_root/versions.env"
# What scripts/setup.sh fetches, and where CMake finds JUCE (scripts/cache-folder.sh).
cache_dir=$("$repo_root/scripts/cache-folder.sh")
build_dir=${LARCHMERE_BUILD_DIR:-$repo_root/build}
validator="$cache_dir/vst3sdk-$VST3SDK_VERSION/bin/validator"

# The instrumented build: Clang with AddressSanitizer, UBSan and the fuzzers'
# coverage (cmake/Fuzzers.cmake). The sanitizer tests and the fuzzers share it,
# so JUCE is compiled once for both.
fuzz_dir=${LARCHMERE_FUZZ_BUILD_DIR:-$repo_root/build-fuzz}

# The fuzz targets, one for every tests/fuzz/targets/<name>.cpp (as
# cmake/Fuzzers.cmake makes them), each with its corpus in
# tests/fuzz/corpus/<name>/: run by scripts/test-hostile.sh, their corpora
# replayed by scripts/test-sanitizers.sh.
fuzz_targets=()
for fuzz_source in "$repo_root"/tests/fuzz/targets/*.cpp; do
    fuzz_source=${fuzz_source##*/}
    fuzz_targets+=("${fuzz_source%.cpp}")
done
unset fuzz_source

# Where the build folder's artefacts are (the VST3 and LV2 bundles, the
# standalone app, larchmere-render), from the file CMake writes there at
# configure time (cmake/ArtefactPaths.cmake); empty until the build folder
# is configured.
vst3_bundle= lv2_bundle= standalone_app= render_tool=
load_artefact_paths() {
    if [ -f "$build_dir/artefact-paths.sh" ]; then
        source "$build_dir/artefact-paths.sh"
    fi
}
load_artefact_paths

configure_fuzz_build() {
    CC=clang CXX=clang++ configure_instrumented "$fuzz_dir" -DLARCHMERE_FUZZ=ON -DBUILD_TESTING=ON
}

# Configures an instrumented build folder (DIR, then CMake's options) quietly,
# printing its output only when it fails. The JUCE modules it leaves
# uninstrumented are linked from the release build's objects when that
# build folder is configured (cmake/Sanitizers.cmake): its library is
# brought up to date first (nothing to do after scripts/test.sh's build), so
# the objects taken are never stale. The line saying how many were taken is
# printed.
configure_instrumented() {
    local dir=$1 log plain_objects=
    shift
    log=$(mktemp)
    if [ -f "$build_dir/CMakeCache.txt" ]; then
        plain_objects=$build_dir
        cmake --build "$build_dir" --target LarchmereTapeDelay > "$log" 2>&1 || { cat "$log"; rm -f "$log"; return 1; }
    fi
    if ! cmake -S "$repo_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLARCHMERE_PLAIN_OBJECTS_FROM="$plain_objects" "$@" > "$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        return 1
    fi
    sed -n "s|^-- Plain JUCE objects: |${dir##*/}: plain JUCE objects: |p" "$log"
    rm -f "$log"
}

configure() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    load_artefact_paths
}

# The 64-bit ARM cross build (scripts/test-arm64.sh, scripts/package.sh
# --arch arm64), from the committed toolchain file; no benchmarks, since its
# programs run here only under the emulator.
arm64_build_dir=${LARCHMERE_ARM64_BUILD_DIR:-$repo_root/build-arm64}
configure_arm64() {
    cmake -S "$repo_root" -B "$arm64_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/toolchains/aarch64-linux-gnu.cmake" -DLARCHMERE_BENCHMARKS=OFF "$@"
    [ "$build_dir" != "$arm64_build_dir" ] || load_artefact_paths
}

build() {
    cmake --build "$build_dir" "$@"
}

# Runs a command with a virtual display when there is no real one. The
# tests that open windows each connect to it in a process of their own, and
# ctest runs several at once. Xvfb resets itself whenever its last client leaves,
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
