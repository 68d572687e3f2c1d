// What the processor can do, as the C library found out when the program started. GCC's and
// clang's __builtin_cpu_supports would instead link a constructor into the layer that asks the
// processor again (CPUID) in every program that loads it, and in a virtual machine each question
// costs microseconds. Without glibc's answer (before 2.33, or another C library) the answer is no.
#pragma once

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// glibc's header spells bool as C's _Bool, which clang does not take in C++.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define WIN16_CPU_FEATURES 1
#endif

namespace win16::gdi::cpu {

inline bool Avx2() {
#ifdef WIN16_CPU_FEATURES
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return false;
#endif
}

}  // namespace win16::gdi::cpu
