#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine and
# fetches the sources it builds from. Safe to run again: packages already
# installed and sources already in the cache are not fetched twice.
#
# Cache folder: $LARCHMERE_CACHE, default ~/.cache/larchmere
# (scripts/cache-folder.sh), where cmake/Juce.cmake looks for JUCE too.
#
#   setup.sh           what the native build, its tests and checks need
#   setup.sh --arm64   that, and the 64-bit ARM cross build's needs as well
#                      (scripts/test-arm64.sh): Debian's cross compiler and
#                      binary tools, the user-mode emulator and the arm64
#                      builds of the libraries, installed beside the native
#                      ones through multiarch from the machine's own apt
#                      sources
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
juce_version=$JUCE_VERSION
vst3sdk_version=$VST3SDK_VERSION
source_suite=trixie

packages=(
    build-essential cmake ninja-build pkg-config ccache dpkg-dev xz-utils
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxsimd-dev libfftw3-dev
    libxext-dev libxcomposite-dev libxrender-dev libfreetype-dev libfontconfig-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev
    xvfb xauth openbox libxtst-dev clang-format
    locales-all lilv-utils liblilv-dev jalv jackd2
    clang libclang-rt-14-dev clang-22 libclang-rt-22-dev
    lintian lv2-dev sordi groff-base
    # For the benchmarks only: bench_TapeSimulatorComparison hosts Calf's
    # tape simulator (through lilv, above) as the speed reference, and
    # valgrind's callgrind counts the instructions of processBlock.
    calf-plugins valgrind
)

# The libraries the ARM build links (each the arm64 build of a package
# above), and the C++ runtime its programs need under the emulator.
arm64_libraries=(
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxsimd-dev libfftw3-dev
    libxext-dev libxcomposite-dev libxrender-dev libfreetype-dev libfontconfig-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev libxtst-dev liblilv-dev libstdc++6
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ "${1:-}" = --arm64 ]; then
    # The architecture must be known before apt lists its packages.
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "setup: adding the arm64 architecture for multiarch"
        as_root dpkg --add-architecture arm64
    fi
    packages+=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user-static "${arm64_libraries[@]/%/:arm64}")
elif [ $# -gt 0 ]; then
    echo "usage: setup.sh [--arm64]" >&2
    exit 2
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    # Other users of apt on the machine may hold its lock for a while.
    as_root apt-get -o DPkg::Lock::Timeout=900 update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
        --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache_dir"

juce_dir="$cache_dir/juce-$juce_version"
# The orig tarball is needed too: our patches are applied to a clean tree
# made from it (a cache from before it was kept is fetched again).
if [ ! -f "$juce_dir/src/modules/juce_core/juce_core.h" ] || ! compgen -G "$juce_dir/*.orig.tar.*" > /dev/null; then
    echo "setup: fetching the JUCE $juce_version source package"
    "$here/fetch-debian-source.sh" juce "$juce_version" "$source_suite" "$juce_dir"
fi
grep -q "project(JUCE VERSION $juce_version " "$juce_dir/src/CMakeLists.txt" ||
    { echo "setup: $juce_dir does not hold JUCE $juce_version" >&2; exit 1; }
# Our patches to JUCE (patches/juce/series); a no-op when the tree already
# holds this series.
"$here/patch-juce.sh" "$juce_dir"

vst3_dir="$cache_dir/vst3sdk-$vst3sdk_version"
if [ ! -f "$vst3_dir/orig/debian-version" ]; then
    echo "setup: fetching the VST3 SDK $vst3sdk_version source package"
    "$here/fetch-debian-source.sh" vst3sdk "$vst3sdk_version" "$source_suite" "$vst3_dir/orig" --orig-only
fi
"$here/build-validator.sh" "$vst3_dir"

echo "setup: done (cache in $cache_dir)"
