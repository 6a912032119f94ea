# -DLARCHMERE_SANITIZE=ON builds everything (our code and the JUCE modules in
# the library) with AddressSanitizer and UndefinedBehaviorSanitizer, for the
# separate sanitizer build that scripts/test-sanitizers.sh makes. Any
# undefined behaviour stops the program, so a test cannot pass over it.
option(LARCHMERE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(LARCHMERE_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "LARCHMERE_SANITIZE needs GCC or Clang")
    endif()
    set(larchmere_sanitizers -fsanitize=address,undefined)
    add_compile_options(${larchmere_sanitizers} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(${larchmere_sanitizers})
endif()
