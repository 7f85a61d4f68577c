/*
 * Plain int constants rather than an enum, so that a result can be returned from file operations,
 * tested against 0 and handed on without conversion; being inline, they can be included in several
 * source files without clashing.
 */
#pragma once

namespace lc {

// The error numbers that file and console operations report.
namespace dos_error {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kShortRecordRead = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kNotOpenForInput = 104;
inline constexpr int kNotOpenForOutput = 105;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kGeneralFailure = 162;
inline constexpr int kDivisionByZero = 200;
}  // namespace dos_error

}  // namespace lc
