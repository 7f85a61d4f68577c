#include "platform/processor_features.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

// What one instruction set needs of another holds of what is read.
TEST(ProcessorFeaturesTest, ReadsAConsistentSet) {
  const ProcessorFeatures features = ReadProcessorFeatures();
  EXPECT_TRUE(!features.avx2 || features.sse2);
  EXPECT_TRUE(!features.avx512bw || features.sse2);
  EXPECT_TRUE(!features.avx512vbmi2 || features.sse2);
#if defined(__x86_64__)
  EXPECT_TRUE(features.sse2);  // every 64-bit x86 processor has it
  EXPECT_FALSE(features.neon);
#elif defined(__aarch64__)
  EXPECT_TRUE(features.neon);
#endif
}

}  // namespace
}  // namespace lc
