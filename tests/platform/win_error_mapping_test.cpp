/*
 * Pins the mapping from Win32 error codes to DOS error numbers, where the result can depend on the
 * file operation as well as on the code.
 */
#include "platform/win_error_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lc {
namespace {

struct MappingCase {
  std::uint32_t win32Error;
  FileOperation operation;
  int error;
};

TEST(WinErrorMappingTest, MapsToDosErrorNumbers) {
  using enum FileOperation;
  // The same code appears with several operations where the answer differs: 112 gives 101 on Write
  // and Close, 5 on Open and 162 on Read. Code 19 gives 150 on both Write and Open.
  const MappingCase cases[] = {
      {0, Open, 0},      {2, Open, 2},      {3, Open, 3},      {4, Open, 4},
      {5, Open, 5},      {5, Write, 5},     {19, Write, 150},  {19, Open, 150},
      {20, Read, 151},   {21, Open, 152},   {22, Write, 153},  {23, Read, 154},
      {25, Read, 156},   {27, Read, 158},   {29, Write, 160},  {30, Read, 161},
      {31, Open, 162},   {31, Close, 162},  {32, Open, 5},     {32, Read, 5},
      {33, Read, 5},     {33, Write, 5},    {39, Write, 101},  {39, Close, 101},
      {112, Write, 101}, {112, Close, 101}, {39, Open, 5},     {112, Open, 5},
      {112, Read, 162},  {15, Open, 3},     {123, Open, 3},    {161, Open, 3},
      {206, Open, 3},    {267, Open, 3},    {80, Open, 5},     {183, Open, 5},
      {6, Read, 162},    {87, Write, 162},  {1117, Read, 162}, {0xFFFFFFFF, Open, 162},
  };
  for (const MappingCase& test : cases) {
    EXPECT_EQ(DosErrorFromWin32(test.win32Error, test.operation), test.error)
        << "Win32 error " << test.win32Error << " operation " << static_cast<int>(test.operation);
  }
}

TEST(WinErrorMappingTest, EveryCriticalErrorIsDosNumberPlus131) {
  // Both ends are included: 19 gives 150 and 31 gives 162.
  for (std::uint32_t error = 19; error <= 31; ++error) {
    EXPECT_EQ(DosErrorFromWin32(error, FileOperation::Read), static_cast<int>(error) + 131)
        << "Win32 error " << error;
  }
}

}  // namespace
}  // namespace lc
