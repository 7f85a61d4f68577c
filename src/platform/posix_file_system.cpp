#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/dos_error.h"
#include "platform/errno_mapping.h"
#include "platform/posix_file_handle.h"

namespace lc {

namespace {

std::string Join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string InCase(std::string_view text, char (*convert)(char)) {
  std::string converted(text);
  std::transform(converted.begin(), converted.end(), converted.begin(), convert);
  return converted;
}

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

enum class Presence { Exists, Missing, Unknown };

// Whether `directory` holds `name` (a dangling link counts); Unknown when
// the answer is neither (no search permission, not a directory).
Presence PresenceOf(const std::string& directory, std::string_view name) {
  struct stat status {};
  if (::fstatat(AT_FDCWD, Join(directory, name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return Presence::Exists;
  }
  return errno == ENOENT ? Presence::Missing : Presence::Unknown;
}

// The component as it is spelled on disk: itself when it exists exactly,
// else itself in upper case, else in lower case (the spellings DOS programs
// and Unix tools give most names), else the entry the directory's listing
// matches without regard to case, else itself so that the open fails with
// "not found". Only the last step lists the directory, once per run.
std::string SpellingOnDisk(const std::string& directory, std::string_view component,
                           DirectoryListings& listings) {
  if (component == "." || component == "..") return std::string(component);
  const Presence exact = PresenceOf(directory, component);
  if (exact != Presence::Missing) return std::string(component);
  for (const std::string& spelling : {InCase(component, UpperCase), InCase(component, LowerCase)}) {
    if (spelling != component && PresenceOf(directory, spelling) == Presence::Exists) {
      return spelling;
    }
  }
  return listings.Find(directory, component).value_or(std::string(component));
}

bool DirectoryPartExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  struct stat status {};
  return ::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// realpath(3) of `path`, or nullopt when some part of it does not exist.
std::optional<std::string> RealPath(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return std::nullopt;
  return std::string(real);
}

std::string Absolute(std::string path) {
  if (!path.empty() && path.front() == '/') return path;
  char working[PATH_MAX];
  if (::getcwd(working, sizeof working) == nullptr) return path;
  return Join(working, path);
}

}  // namespace

PosixFileSystem::PosixFileSystem(std::string currentDirectory, std::string rootDirectory)
    : currentDirectory_(std::move(currentDirectory)), rootDirectory_(std::move(rootDirectory)) {}

std::string PosixFileSystem::Resolve(std::string_view path) const {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string resolved =
      (!text.empty() && text.front() == '/') ? rootDirectory_ : currentDirectory_;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      const std::string_view component(text.data() + start, end - start);
      resolved = Join(resolved, SpellingOnDisk(resolved, component, listings_));
    }
    start = end + 1;
  }
  if (!text.empty() && text.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool PosixFileSystem::IsExistingFile(std::string_view path) {
  if (path.empty()) return false;
  struct stat status {};
  return ::stat(Resolve(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool PosixFileSystem::IsExistingDirectory(std::string_view path) {
  struct stat status {};
  return ::stat(Resolve(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string PosixFileSystem::CanonicalPath(std::string_view path) {
  std::string absolute = Absolute(Resolve(path));
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  if (std::optional<std::string> real = RealPath(absolute)) return *real;
  // A last component that does not exist yet is kept as given.
  const std::size_t slash = absolute.rfind('/');
  std::optional<std::string> directory = RealPath(slash == 0 ? "/" : absolute.substr(0, slash));
  if (!directory) return absolute;
  return Join(*directory, std::string_view(absolute).substr(slash + 1));
}

int PosixFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, O_RDONLY, file);
}

int PosixFileSystem::OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, O_RDWR, file);
}

int PosixFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, O_WRONLY | O_CREAT | O_TRUNC, file);
}

int PosixFileSystem::Open(std::string_view path, int flags,
                          std::unique_ptr<FileHandle>& file) const {
  file.reset();
  if (path.empty()) return dos_error::kFileNotFound;
  const std::string real = Resolve(path);
  struct stat status {};
  if (::stat(real.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return dos_error::kAccessDenied;
  }
  // Non-blocking, so that something swapped in for the file since the check
  // above (a FIFO without a writer) cannot hang the open; fstat then decides.
  int descriptor = -1;
  do {
    descriptor = ::open(real.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    const int error = errno;
    return DosErrorFromErrno(error, FileOperation::Open,
                             error != ENOENT || DirectoryPartExists(real));
  }
  auto handle = std::make_unique<PosixFileHandle>(descriptor);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    return dos_error::kAccessDenied;
  }
  const int statusFlags = ::fcntl(descriptor, F_GETFL);
  if (statusFlags < 0 || ::fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) < 0) {
    return DosErrorFromErrno(errno, FileOperation::Open);
  }
  if ((flags & O_CREAT) != 0) {
    const std::size_t slash = real.rfind('/');
    if (slash != std::string::npos) {
      listings_.Added(slash == 0 ? "/" : real.substr(0, slash), real.substr(slash + 1));
    }
  }
  file = std::move(handle);
  return dos_error::kNone;
}

}  // namespace lc
