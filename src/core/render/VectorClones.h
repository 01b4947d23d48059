#pragma once
// Marks a hot loop to be built for the baseline processor and for AVX2, the one to run
// picked when the program is loaded (GCC's function clones): pixel loops written for the
// vectoriser then move twice as many bytes a step where the processor can.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VORLIX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VORLIX_VECTOR_CLONES
#endif
