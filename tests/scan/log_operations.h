#pragma once

// The file operations of a scan whose reads of a log may come from several
// threads at once, in any order: what must be as a scan that reads line by
// line makes them, and what may differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lc::test {

// The operations on the files whose path holds `pathPart`: every one but
// the reads in order, and the reads of each file (RecordingFileSystem's
// "read PATH N at O") as a set.
struct LogOperations {
  std::vector<std::string> inOrder;
  std::map<std::string, std::multiset<std::string>> reads;  // by path

  LogOperations(const std::vector<std::string>& operations, std::string_view pathPart) {
    for (const std::string& operation : operations) {
      if (operation.find(pathPart) == std::string::npos) continue;
      if (operation.rfind("read ", 0) == 0) {
        const std::size_t pathEnd = operation.find(' ', 5);
        reads[operation.substr(5, pathEnd - 5)].insert(operation);
      } else {
        inOrder.push_back(operation);
      }
    }
  }
};

// The offset at which a noted read begins.
inline std::uint64_t ReadOffset(const std::string& read) {
  return std::stoull(read.substr(read.rfind(" at ") + 4));
}

// `actual` opens and closes the logs as `expected` does, in the same order,
// and makes every read of it; it may make more reads of a log only past
// the offset of the last read of it in `expected`, whose bytes are never
// used (reads planned beyond a failure, a short read or an end mark).
inline void ExpectTheOperationsOf(const LogOperations& actual, const LogOperations& expected) {
  EXPECT_EQ(actual.inOrder, expected.inOrder);
  for (const auto& [path, reads] : expected.reads) {
    SCOPED_TRACE(path);
    const auto found = actual.reads.find(path);
    ASSERT_NE(found, actual.reads.end()) << "not read";
    std::uint64_t last = 0;
    for (const std::string& read : reads) last = std::max(last, ReadOffset(read));
    std::multiset<std::string> missing;
    std::set_difference(reads.begin(), reads.end(), found->second.begin(), found->second.end(),
                        std::inserter(missing, missing.end()));
    EXPECT_TRUE(missing.empty()) << "a read missing: " << *missing.begin();
    std::multiset<std::string> extra;
    std::set_difference(found->second.begin(), found->second.end(), reads.begin(), reads.end(),
                        std::inserter(extra, extra.end()));
    for (const std::string& read : extra) EXPECT_GT(ReadOffset(read), last) << read;
  }
  for (const auto& [path, reads] : actual.reads) {
    EXPECT_TRUE(expected.reads.count(path) != 0) << path << " read, but not by the reads alone";
  }
}

}  // namespace lc::test
