#pragma once

// Every kernel of every instruction set, for the files that define them and
// the table that names them. The files built for one instruction set include
// nothing of the program's but plain headers like this one, and use no
// template of the standard library: a function defined inline in a header
// and built there could be taken for every caller, on processors without
// that set.

#include <cstddef>
#include <cstdint>

#include "scan/kernels/line_spans.h"

namespace lc::kernels {

// plain_kernels.cpp: every processor.
std::size_t FindLinesPlain(const char* chunk, std::size_t size, char* stripped, LineSpan* lines);
// sse2_kernels.cpp
std::size_t FindLinesSse2(const char* chunk, std::size_t size, char* stripped, LineSpan* lines);
// avx2_kernels.cpp: AVX2 with POPCNT.
std::size_t FindLinesAvx2(const char* chunk, std::size_t size, char* stripped, LineSpan* lines);
// avx512_kernels.cpp: AVX-512 with its byte operations (BW) and byte
// compression (VBMI2), with POPCNT.
std::size_t FindLinesAvx512(const char* chunk, std::size_t size, char* stripped, LineSpan* lines);
// neon_kernels.cpp: 64-bit Arm.
std::size_t FindLinesNeon(const char* chunk, std::size_t size, char* stripped, LineSpan* lines);

}  // namespace lc::kernels
