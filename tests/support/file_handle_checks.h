#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// Reads at offsets of a file of 300000 bytes through `files`: in the middle,
// across the end (short) and at and past it (nothing, and no error), each
// leaving the plain reads where they were; eight threads reading at once at
// offsets of their own, each getting the bytes there; and a refusal with 103
// once the file is closed.
inline void CheckReadAt(FileSystem& files) {
  std::string bytes(300000, '\0');
  for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 7 % 251);
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.Create("SPREAD.BIN", file), 0);
  ASSERT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  ASSERT_EQ(file->Close(), 0);
  ASSERT_EQ(files.OpenRead("SPREAD.BIN", file), 0);
  const auto read = [&](bool at, std::uint64_t offset, std::size_t capacity) {
    std::string into(capacity, '\0');
    std::size_t got = 99;
    auto* buffer = reinterpret_cast<std::uint8_t*>(into.data());
    const int error =
        at ? file->ReadAt(offset, buffer, capacity, got) : file->Read(buffer, capacity, got);
    EXPECT_EQ(error, 0);
    into.resize(got);
    return into;
  };
  EXPECT_EQ(read(true, 100000, 10), bytes.substr(100000, 10));
  EXPECT_EQ(read(false, 0, 4), bytes.substr(0, 4)) << "a plain read after one at an offset";
  EXPECT_EQ(read(true, bytes.size() - 3, 10), bytes.substr(bytes.size() - 3));
  EXPECT_EQ(read(true, bytes.size(), 10), "") << "at the end";
  EXPECT_EQ(read(true, bytes.size() + 5000, 10), "") << "past the end";
  EXPECT_EQ(read(false, 0, 4), bytes.substr(4, 4)) << "the plain reads go on where they were";

  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int thread = 0; thread < 8; ++thread) {
    readers.emplace_back([&, thread] {
      std::vector<std::uint8_t> into(4096);
      for (std::uint64_t offset = static_cast<std::uint64_t>(thread) * 997; offset < bytes.size();
           offset += 8 * 997) {
        std::size_t got = 0;
        if (file->ReadAt(offset, into.data(), into.size(), got) != 0 ||
            std::string_view(reinterpret_cast<const char*>(into.data()), got) !=
                std::string_view(bytes).substr(offset, 4096)) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0) << "reads from several threads at once";
  EXPECT_EQ(file->Close(), 0);
  std::uint8_t buffer[4];
  std::size_t got = 0;
  EXPECT_EQ(file->ReadAt(0, buffer, sizeof buffer, got), dos_error::kFileNotOpen);
  EXPECT_EQ(got, 0u);
}

}  // namespace lc::test
