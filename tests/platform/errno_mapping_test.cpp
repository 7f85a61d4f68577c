/*
 * Checks how DosErrorFromErrno turns an errno value, with the operation that failed, into a DOS
 * error number. One table drives the first test; ENOENT stands apart in the second because its
 * number also hangs on the third argument, which the table leaves at its default.
 */
#include "platform/errno_mapping.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace lc {
namespace {

struct MappingCase {
  int errnoValue;
  FileOperation operation;
  int error;
};

TEST(ErrnoMappingTest, MapsToDosErrorNumbers) {
  using enum FileOperation;
  // One errno may give two numbers by operation: ENOSPC is 101 from Write or Close, but 5 from
  // Open.
  const MappingCase cases[] = {
      {ENOTDIR, Open, 3},   {ENAMETOOLONG, Open, 3}, {ELOOP, Open, 3},    {EMFILE, Open, 4},
      {ENFILE, Open, 4},    {EACCES, Open, 5},       {EPERM, Open, 5},    {EISDIR, Open, 5},
      {EEXIST, Open, 5},    {ETXTBSY, Open, 5},      {EBUSY, Open, 5},    {EROFS, Open, 150},
      {EROFS, Write, 150},  {ENXIO, Open, 152},      {ENODEV, Read, 152}, {ENOMEDIUM, Open, 152},
      {ENOSPC, Write, 101}, {EDQUOT, Write, 101},    {EFBIG, Write, 101}, {ENOSPC, Close, 101},
      {EDQUOT, Close, 101}, {EFBIG, Close, 101},     {ENOSPC, Open, 5},   {EDQUOT, Open, 5},
      {EIO, Read, 162},     {EIO, Write, 162},       {EBADF, Write, 162}, {EINVAL, Open, 162},
  };
  for (const MappingCase& test : cases) {
    EXPECT_EQ(DosErrorFromErrno(test.errnoValue, test.operation), test.error)
        << "errno " << test.errnoValue << " operation " << static_cast<int>(test.operation);
  }
}

TEST(ErrnoMappingTest, NotFoundDependsOnTheDirectoryPart) {
  EXPECT_EQ(DosErrorFromErrno(ENOENT, FileOperation::Open, true), 2);
  EXPECT_EQ(DosErrorFromErrno(ENOENT, FileOperation::Open, false), 3);
}

}  // namespace
}  // namespace lc
