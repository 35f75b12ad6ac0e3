#pragma once

/// Marks a loop over grid cells or pixels to be compiled twice, for AVX2 and for the plain
/// instruction set, the machine picking one when the program starts. The loops are plain
/// integer code, so both give the same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TILVANE_CELL_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TILVANE_CELL_LOOP_CLONES
#endif
