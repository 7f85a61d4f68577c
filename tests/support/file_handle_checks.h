#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace lc::test {

enum class Open { Read, ReadWrite, Create };

// Opens `path` through `files` as `how` says and closes it again: the open's
// error number (a handle exactly when it is 0).
inline int OpenWith(FileSystem& files, Open how, const std::string& path) {
  std::unique_ptr<FileHandle> file;
  const int error = how == Open::Read        ? files.OpenRead(path, file)
                    : how == Open::ReadWrite ? files.OpenReadWrite(path, file)
                                             : files.Create(path, file);
  EXPECT_EQ(error == 0, file != nullptr) << path;
  if (file != nullptr) {
    EXPECT_EQ(file->Close(), 0);
  }
  return error;
}

// A file handle's round trip through `files`: ten bytes written to a new
// DATA.BIN, its size, a second close refused with 103; read back as
// "data.bin" in two reads, then a read of nothing at the end; a write on
// the file opened for reading fails with `readOnlyWriteError`.
inline void CheckHandleRoundTrip(FileSystem& files, int readOnlyWriteError) {
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.Create("DATA.BIN", file), 0);
  const std::string text = "0123456789";
  EXPECT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
  std::uint64_t size = 0;
  EXPECT_EQ(file->Size(size), 0);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(file->Close(), dos_error::kFileNotOpen);

  ASSERT_EQ(files.OpenRead("data.bin", file), 0);
  std::uint8_t buffer[16];
  std::size_t got = 0;
  EXPECT_EQ(file->Read(buffer, 4, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "0123");
  EXPECT_EQ(file->Read(buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(file->Read(buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 0u) << "end of file";
  EXPECT_EQ(file->Write(buffer, 1), readOnlyWriteError) << "opened for reading only";
  EXPECT_EQ(file->Close(), 0);
}

}  // namespace lc::test
