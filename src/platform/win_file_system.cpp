/*
 * Turns the program's paths into Windows paths and opens, replaces, sets aside and identifies
 * files by them. Text goes through Resolve and then WidePath before it reaches a Win32 call, and
 * the four ways of opening share Open. CreateBeside and SetAside both use MakeBeside, which notes
 * a name, tries to make it and forgets it on failure. Rename and Remove drop such a note once they
 * succeed. The temporary file list is optional and not owned, so it must outlive this object when
 * given.
 */
#include "platform/win_file_system.h"

#include <windows.h>

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/dos_error.h"
#include "platform/win_error_mapping.h"
#include "platform/win_file_handle.h"
#include "platform/win_path_text.h"

namespace lc {

namespace {

// Sharing deletion as well lets other programs rename or delete a file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Attributes a new file takes over from the one it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// Bounds the search in MakeBeside when every name it tries is taken.
constexpr int kUniqueNameAttempts = 100;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// "C:name" passes too, although Windows takes it from the current directory of drive C.
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A handle for asking about what the path names, links followed; directories included.
HANDLE OpenForQuery(const std::wstring& path) {
  // Backup semantics are what lets CreateFileW open a directory. Asking for attributes only keeps
  // the query from clashing with another program's sharing mode.
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsDirectoryHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileInformationByHandle(handle, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file type is asked first, which turns away consoles, pipes and other devices. A disk handle
// whose information cannot be read also counts as Other.
PathKind KindOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return PathKind::Other;
  }
  return PathKind::RegularFile;
}

std::wstring FullPath(const std::wstring& path) {
  // The first call returns the size with the closing null, the second the length without it:
  // "C:\a" gives 5, then 4. A second result of 5 or more means that the path grew in between, and
  // the input is returned unchanged.
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

// The final path of an existing file or directory, without the "\\?\" that
// GetFinalPathNameByHandleW puts before it; empty when it cannot be opened.
std::wstring FinalPath(const std::wstring& path) {
  const HANDLE handle = OpenForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring final(MAX_PATH, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  // When the buffer is too small, the result is the size needed instead of the length written, so
  // one more try with that size is enough unless the path changes meanwhile.
  if (length >= final.size()) {
    final.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  ::CloseHandle(handle);
  if (length == 0 || length >= final.size()) return {};
  final.resize(length);
  constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLocalPrefix = L"\\\\?\\";
  // The longer prefix is tested first because it also begins with the shorter one.
  // "\\?\UNC\server\share" becomes "\\server\share", and "\\?\C:\a" becomes "C:\a".
  if (final.starts_with(kUncPrefix)) return L"\\\\" + final.substr(kUncPrefix.size());
  if (final.starts_with(kLocalPrefix)) return final.substr(kLocalPrefix.size());
  return final;
}

// Keeps the separator at the end, so "C:\a\b.txt" gives "C:\a\" and a name can be appended
// directly.
std::wstring DirectoryOf(const std::wstring& fullPath) {
  const std::size_t separator = fullPath.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : fullPath.substr(0, separator + 1);
}

}  // namespace

// The seed mixes the process id with the tick count, so that programs running side by side are
// likely to start from different names.
WinFileSystem::WinFileSystem(std::string currentDirectory, std::string rootDirectory,
                             TemporaryFiles* temporaryFiles)
    : currentDirectory_(std::move(currentDirectory)),
      rootDirectory_(std::move(rootDirectory)),
      temporaryFiles_(temporaryFiles),
      nameSeed_(
          static_cast<std::uint32_t>(::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount())) {}

// For "C:\a\log.txt" and a new seed of 0x1a2b3c4d the result is "C:\a\~log.txt.1a2b3c4d.tmp".
// Whether that name is free is left to the caller to find out.
std::wstring WinFileSystem::NameBeside(const std::wstring& fullTarget) {
  const std::wstring directory = DirectoryOf(fullTarget);
  const std::wstring name = fullTarget.substr(std::min(directory.size(), fullTarget.size()));
  // The arithmetic wraps at 32 bits, and these constants step through every 32-bit value before
  // one repeats, so successive attempts differ.
  nameSeed_ = nameSeed_ * 1664525u + 1013904223u;
  std::wstring candidate = directory + L"~" + name + L".";
  for (int shift = 28; shift >= 0; shift -= 4)
    candidate += L"0123456789abcdef"[(nameSeed_ >> shift) & 0xF];
  return candidate + L".tmp";
}

// Works on the text alone and asks the system nothing. With a current directory of "C:\a", "b/c"
// gives "C:\a\b\c"; with a root of "D:\bbs\", "/x" gives "D:\bbs\x".
std::string WinFileSystem::Resolve(std::string_view path) const {
  std::string resolved;
  if (HasDrive(path) || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))) {
    resolved = path;
  } else if (!path.empty() && IsSeparator(path[0])) {
    resolved = rootDirectory_ == "/" || rootDirectory_ == "\\" ? "" : rootDirectory_;
    // The path brings its own leading separator, so the root's last one goes to avoid a double
    // one.
    if (!resolved.empty() && IsSeparator(resolved.back())) resolved.pop_back();
    resolved += path;
  } else if (currentDirectory_ == "." || currentDirectory_.empty()) {
    resolved = path;
  } else {
    resolved = currentDirectory_;
    if (!IsSeparator(resolved.back())) resolved += '\\';
    resolved += path;
  }
  std::replace(resolved.begin(), resolved.end(), '/', '\\');
  return resolved;
}

bool WinFileSystem::IsExistingFile(std::string_view path) {
  return KindOf(path) == PathKind::RegularFile;
}

PathKind WinFileSystem::KindOf(std::string_view path) {
  // Tested before Resolve, which could turn an empty path into the current directory.
  if (path.empty()) return PathKind::Missing;
  const HANDLE handle = OpenForQuery(WidePath(Resolve(path)));
  // Missing therefore also covers a path that exists but cannot be opened for the query.
  if (handle == INVALID_HANDLE_VALUE) return PathKind::Missing;
  const PathKind kind = KindOfHandle(handle);
  ::CloseHandle(handle);
  return kind;
}

bool WinFileSystem::IsExistingDirectory(std::string_view path) {
  const HANDLE handle = OpenForQuery(WidePath(path.empty() ? std::string(".") : Resolve(path)));
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool directory = IsDirectoryHandle(handle);
  ::CloseHandle(handle);
  return directory;
}

// Tries the whole path first, then only its directory, then settles for the absolute form. If the
// disk has "C:\Data" and no "new.txt" in it, "C:\DATA\new.txt" gives "C:\Data\new.txt".
std::string WinFileSystem::CanonicalPath(std::string_view path) {
  const std::wstring full = FullPath(WidePath(Resolve(path)));
  if (const std::wstring final = FinalPath(full); !final.empty()) return NarrowPath(final);
  const std::wstring directory = DirectoryOf(full);
  const std::wstring finalDirectory = FinalPath(directory);
  if (finalDirectory.empty()) return NarrowPath(full);
  std::wstring joined = finalDirectory;
  // A final path ends in a separator only at a root such as "C:\", so one is added elsewhere.
  if (joined.back() != L'\\') joined += L'\\';
  joined += full.substr(directory.size());
  return NarrowPath(joined);
}

int WinFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, Disposition::ReadOnly, file);
}

int WinFileSystem::OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, Disposition::ReadWrite, file);
}

int WinFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, Disposition::Create, file);
}

int WinFileSystem::OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, Disposition::InPlace, file);
}

std::optional<FileIdentity> WinFileSystem::IdentityOf(std::string_view path) {
  if (path.empty()) return std::nullopt;
  const HANDLE handle = OpenForQuery(WidePath(Resolve(path)));
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  // The two halves form one 64-bit index. Hard links to one file share it, so they compare as the
  // same file under different names.
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

int WinFileSystem::Open(std::string_view path, Disposition disposition,
                        std::unique_ptr<FileHandle>& file) const {
  // Emptied first, so that a failure leaves the caller without a handle from an earlier call.
  file.reset();
  if (path.empty()) return lastError_.Failed(dos_error::kFileNotFound);
  const std::wstring wide = WidePath(Resolve(path));
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  const DWORD refused = FILE_ATTRIBUTE_DIRECTORY |
                        (disposition == Disposition::InPlace ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  // A path without attributes goes on to CreateFileW, which creates it for Create or gives the
  // error to report.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & refused) != 0) {
    return lastError_.Failed(dos_error::kAccessDenied);
  }
  const bool reading = disposition == Disposition::ReadOnly;
  // An in-place open takes a link itself, not its target. Opens that write share reading only, so
  // a second writer is turned away with a sharing violation.
  const bool inPlace = disposition == Disposition::InPlace;
  // A create opens what is there and empties it only once it is known to be
  // a disk file; CREATE_ALWAYS would also refuse a hidden file.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                    reading ? kShareAll : FILE_SHARE_READ, nullptr,
                    disposition == Disposition::Create ? OPEN_ALWAYS : OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | (inPlace ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Failed(FileOperation::Open);
  }
  // Owned from here on, so the failure returns below close the handle. An in-place file keeps its
  // contents until the first Write.
  auto opened = std::make_unique<WinFileHandle>(handle, inPlace);
  if (KindOfHandle(handle) != PathKind::RegularFile)
    return lastError_.Failed(dos_error::kAccessDenied);
  // The file pointer of a newly opened handle is at 0, so this cuts the file to nothing.
  if (disposition == Disposition::Create && !::SetEndOfFile(handle)) {
    return Failed(FileOperation::Open);
  }
  file = std::move(opened);
  return dos_error::kNone;
}

int WinFileSystem::Failed(FileOperation operation) const {
  return FailedWith(::GetLastError(), operation);
}

// Takes the code as an argument for callers that make other calls between the failure and the
// report.
int WinFileSystem::FailedWith(unsigned long error, FileOperation operation) const {
  return lastError_.Failed(DosErrorFromWin32(error, operation), static_cast<int>(error));
}

// `make` must leave its reason in GetLastError when it returns false, because that decides between
// another name and giving up.
int WinFileSystem::MakeBeside(const std::wstring& fullTarget,
                              const std::function<bool(const std::string&)>& note,
                              const std::function<bool(const std::wstring&)>& make,
                              std::string& madePath) {
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    const std::wstring candidate = NameBeside(fullTarget);
    const std::string narrow = NarrowPath(candidate);
    // Noted before it exists, so that no moment is left in which the run
    // could end with the file in place and unnoted.
    if (!note(narrow)) return lastError_.Failed(dos_error::kTooManyOpenFiles);
    if (make(candidate)) {
      madePath = narrow;
      return dos_error::kNone;
    }
    // Read before Forget, whose own work could change the last error.
    const DWORD error = ::GetLastError();
    if (temporaryFiles_ != nullptr) temporaryFiles_->Forget(narrow);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return FailedWith(error, FileOperation::Open);
    }
  }
  return lastError_.Failed(dos_error::kAccessDenied, ERROR_FILE_EXISTS);
}

int WinFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                std::unique_ptr<FileHandle>& file) {
  file.reset();
  temporaryPath.clear();
  const std::wstring full = FullPath(WidePath(Resolve(target)));
  const DWORD targetAttributes = ::GetFileAttributesW(full.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so it must be singled out before masking. Read-only
  // is not among the kept attributes; Windows ignores NORMAL beside others.
  const DWORD attributes = targetAttributes == INVALID_FILE_ATTRIBUTES
                               ? FILE_ATTRIBUTE_NORMAL
                               : (targetAttributes & kKeptAttributes) | FILE_ATTRIBUTE_NORMAL;
  // CREATE_NEW never takes over a file that is there.
  return MakeBeside(
      full,
      [this](const std::string& narrow) {
        return temporaryFiles_ == nullptr || temporaryFiles_->Register(narrow);
      },
      [&file, attributes](const std::wstring& candidate) {
        const HANDLE handle = ::CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, attributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        file = std::make_unique<WinFileHandle>(handle);
        return true;
      },
      temporaryPath);
}

// A path from CreateBeside is already full and passes Resolve unchanged, so Forget gets the text
// that was registered. The note stays when the move fails, as it does between volumes, because
// copying is not allowed here.
int WinFileSystem::Rename(std::string_view from, std::string_view to) {
  const std::string realFrom = Resolve(from);
  if (!::MoveFileExW(WidePath(realFrom).c_str(), WidePath(Resolve(to)).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
    return Failed(FileOperation::Open);
  }
  if (temporaryFiles_ != nullptr) temporaryFiles_->Forget(realFrom);
  return dos_error::kNone;
}

int WinFileSystem::Remove(std::string_view path) {
  const std::string real = Resolve(path);
  if (!::DeleteFileW(WidePath(real).c_str())) {
    return Failed(FileOperation::Open);
  }
  // Only after a successful deletion, so a file that could not be removed stays noted.
  if (temporaryFiles_ != nullptr) temporaryFiles_->Forget(real);
  return dos_error::kNone;
}

// Success with an empty `asidePath` means that there was no target to set aside.
int WinFileSystem::SetAside(std::string_view target, std::string& asidePath) {
  asidePath.clear();
  const std::string real = Resolve(target);
  const std::wstring full = FullPath(WidePath(real));
  if (::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    // Only a missing last component counts as absent; a missing directory is an error.
    if (error != ERROR_FILE_NOT_FOUND) {
      return FailedWith(error, FileOperation::Open);
    }
    if (temporaryFiles_ != nullptr && !temporaryFiles_->RegisterAbsent(real)) {
      return lastError_.Failed(dos_error::kTooManyOpenFiles);
    }
    return dos_error::kNone;
  }
  // Neither call takes over a name that is there.
  return MakeBeside(
      full,
      [this, &real](const std::string& narrow) {
        return temporaryFiles_ == nullptr || temporaryFiles_->RegisterAside(narrow, real);
      },
      [&full](const std::wstring& candidate) {
        // A link leaves the target in place, while the move takes its name away. A taken name
        // skips the move, so that MakeBeside sees that error and tries the next name.
        return ::CreateHardLinkW(candidate.c_str(), full.c_str(), nullptr) ||
               (::GetLastError() != ERROR_ALREADY_EXISTS &&
                ::MoveFileExW(full.c_str(), candidate.c_str(), 0));
      },
      asidePath);
}

void WinFileSystem::ReleaseAsides() {
  if (temporaryFiles_ != nullptr) temporaryFiles_->ReleaseAsides();
}

bool WinFileSystem::IsNativeDrive(char letter) {
  const char upper = AsciiUpper(letter);
  if (upper < 'A' || upper > 'Z') return false;
  // Bit 0 stands for A, so 'c' tests bit 2.
  return (::GetLogicalDrives() >> (upper - 'A') & 1u) != 0;
}

}  // namespace lc
