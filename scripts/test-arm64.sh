#!/usr/bin/env bash
# The plug-in on 64-bit ARM, from this x86-64 machine: installs the cross
# compiler, the user-mode emulator and the arm64 libraries
# (scripts/setup.sh --arm64), builds the plug-in, its tools and its tests for
# aarch64 in build-arm64/ from the committed toolchain file
# (cmake/toolchains/aarch64-linux-gnu.cmake), reads the engine's objects with
# the target's objdump (scripts/check-kernels.sh), runs the tests under the
# emulator (ctest starts each through it; a test that starts a built program
# does the same, and one that cannot mean anything there skips itself with its
# reason), makes the arm64 Debian package and checks it with lintian
# (scripts/package.sh --arch arm64), and, when this machine's renderer is
# built (scripts/test.sh builds it first), compares the two platforms'
# renders (scripts/compare-arm64-render.sh). Prints how long each step took.
#
# Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/common.sh"

step_started=$SECONDS
job_started=$SECONDS
took() {
    echo "test-arm64: $1 took $((SECONDS - step_started)) s"
    step_started=$SECONDS
}

"$repo_root/scripts/setup.sh" --arm64
took "setup"

echo "== arm64 build"
configure_arm64 -DBUILD_TESTING=ON > /dev/null
cmake --build "$arm64_build_dir"
took "the build"

"$repo_root/scripts/check-kernels.sh" "$arm64_build_dir/CMakeFiles/LarchmereTapeDelay.dir/source/engine"

echo "== arm64 ctest, under the emulator"
(cd "$arm64_build_dir" && with_display ctest --output-on-failure --timeout 900 -j "$(nproc)")
took "the tests"

"$repo_root/scripts/package.sh" --arch arm64
took "the package"

if [ -x "$render_tool" ] && [ -x "$build_dir/larchmere-render-compare" ]; then
    "$repo_root/scripts/compare-arm64-render.sh"
    took "the render comparison"
else
    echo "test-arm64: the render comparison skipped: this machine's larchmere-render and" \
        "larchmere-render-compare are not built in $build_dir (scripts/test.sh builds them first)"
fi
echo "test-arm64: all passed in $((SECONDS - job_started)) s"
