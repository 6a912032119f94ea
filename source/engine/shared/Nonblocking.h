#pragma once

// Marks a function of the audio path that must never block: nothing it runs
// may allocate, lock, wait or make a system call. Clang (from version 20)
// takes the mark as [[clang::nonblocking]]; built with -fsanitize=realtime
// (cmake/RealtimeSanitizer.cmake) the program stops with the stack of the
// first such call made while a marked function runs, in our code or in any
// library it calls. Other compilers build the function unmarked.
//
// Placed after the parameter list (and after const), before override.

#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define LARCHMERE_NONBLOCKING [[clang::nonblocking]]
#endif
#endif

#ifndef LARCHMERE_NONBLOCKING
#define LARCHMERE_NONBLOCKING
#endif
