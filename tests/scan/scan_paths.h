#pragma once

// The scan's paths for tests that run on each of them: a test of the suite
// EveryPath runs once a path, and is skipped, saying why, on a path this
// processor does not run.

#include <gtest/gtest.h>

#include <string>

#include "scan/kernels/scan_kernels.h"
#include "shared/scan_path.h"

namespace lc::test {

class EveryPath : public ::testing::TestWithParam<ScanPath> {
 protected:
  void SetUp() override {
    if (!ScanPathRuns(GetParam(), features_)) {
      GTEST_SKIP() << "this processor (or this build) has no " << ScanPathName(GetParam())
                   << " path";
    }
  }
  ScanPath Path() const { return GetParam(); }
  ScanKernels Kernels() const { return KernelsFor(GetParam(), features_); }
  const ProcessorFeatures& Features() const { return features_; }

 private:
  ProcessorFeatures features_ = ReadProcessorFeatures();
};

inline std::string PathTestName(const ::testing::TestParamInfo<ScanPath>& info) {
  return std::string(ScanPathName(info.param));
}

}  // namespace lc::test

// Instantiates a suite derived from EveryPath over every path.
#define LINECUTTER_ON_EVERY_PATH(Suite)                                         \
  INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::ValuesIn(::lc::kScanPaths), \
                           ::lc::test::PathTestName)
