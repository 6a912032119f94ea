# Cross build for 64-bit ARM Linux on a Debian x86-64 machine, with Debian's
# cross compiler (g++-aarch64-linux-gnu) and the arm64 libraries installed
# beside the native ones through multiarch (scripts/setup.sh --arm64).
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#
# Give it with -D, not through the CMAKE_TOOLCHAIN_FILE environment variable:
# JUCE configures its helper juceaide in a nested CMake run of its own, which
# must build for this machine; the variable would reach that run too and build
# juceaide for ARM, which cannot then run here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(larchmere_target_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${larchmere_target_triple}-gcc)
set(CMAKE_CXX_COMPILER ${larchmere_target_triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${larchmere_target_triple})

# Multiarch keeps the target's libraries and headers in the system's own
# folders (/usr/lib/aarch64-linux-gnu, /usr/include/aarch64-linux-gnu), so
# the root is the system itself; the cross compiler's own runtime lives
# under /usr/aarch64-linux-gnu. Programs are always this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${larchmere_target_triple} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config's cross wrapper reads only the target's .pc files.
set(PKG_CONFIG_EXECUTABLE /usr/bin/${larchmere_target_triple}-pkg-config CACHE FILEPATH
    "pkg-config for the target's libraries")

# Programs built here for ARM run on this machine through the user-mode
# emulator: JUCE's post-build helpers, test discovery and the tests.
find_program(LARCHMERE_ARM64_EMULATOR qemu-aarch64-static)
if(LARCHMERE_ARM64_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${LARCHMERE_ARM64_EMULATOR}")
endif()
