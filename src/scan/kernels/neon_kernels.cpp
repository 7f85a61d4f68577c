// The kernel built for NEON (Advanced SIMD, which every 64-bit Arm processor
// has): the same marks as the SSE2 kernel, 64 bytes a load; the bytes kept
// are moved together as by the plain kernel.

#include <arm_neon.h>

#include "scan/kernels/kernel_list.h"
#include "scan/kernels/line_walk.h"

namespace lc::kernels {

namespace {

// NEON has no instruction that gathers a comparison's top bits as SSE2's
// movemask does. A block loaded with vld4q_u8 holds byte 4i + k in lane i of
// `part[k]`: shifting the four comparisons into each other leaves the bits
// of bytes 4i to 4i + 3 in lane i (twice, in both halves), and narrowing the
// lanes' pairs keeps one half of each, in byte order.
std::uint64_t Bits(uint8x16_t part0, uint8x16_t part1, uint8x16_t part2, uint8x16_t part3) {
  const uint8x16_t low = vsriq_n_u8(part1, part0, 1);
  const uint8x16_t high = vsriq_n_u8(part3, part2, 1);
  const uint8x16_t four = vsriq_n_u8(high, low, 2);
  const uint8x16_t twice = vsriq_n_u8(four, four, 4);
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(twice), 4)), 0);
}

std::uint64_t Equal(const uint8x16x4_t& block, char c) {
  const uint8x16_t pattern = vdupq_n_u8(static_cast<std::uint8_t>(c));
  return Bits(vceqq_u8(block.val[0], pattern), vceqq_u8(block.val[1], pattern),
              vceqq_u8(block.val[2], pattern), vceqq_u8(block.val[3], pattern));
}

std::uint64_t EqualEither(const uint8x16x4_t& block, char one, char other) {
  const uint8x16_t first = vdupq_n_u8(static_cast<std::uint8_t>(one));
  const uint8x16_t second = vdupq_n_u8(static_cast<std::uint8_t>(other));
  uint8x16_t found[4];
  for (unsigned part = 0; part < 4; ++part) {
    found[part] = vorrq_u8(vceqq_u8(block.val[part], first), vceqq_u8(block.val[part], second));
  }
  return Bits(found[0], found[1], found[2], found[3]);
}

struct NeonSet : PlainCompact {
  static BlockMarks Mark(const char* bytes) {
    const uint8x16x4_t block = vld4q_u8(reinterpret_cast<const std::uint8_t*>(bytes));
    return {Equal(block, kLineEnd), Equal(block, kHyphen), EqualEither(block, kCaret, kControlC)};
  }
};

}  // namespace

std::size_t FindLinesNeon(const char* chunk, std::size_t size, char* stripped, LineSpan* lines) {
  return FindLinesWith<NeonSet>(chunk, size, stripped, lines);
}

}  // namespace lc::kernels
