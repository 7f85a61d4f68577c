#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/ascii_case.h"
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
  for (const std::string& spelling :
       {InCase(component, AsciiUpper), InCase(component, AsciiLower)}) {
    if (spelling != component && PresenceOf(directory, spelling) == Presence::Exists) {
      return spelling;
    }
  }
  return listings.Find(directory, component).value_or(std::string(component));
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool DirectoryPartExists(const std::string& path) {
  struct stat status {};
  return ::stat(DirectoryOf(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Six letters that make a temporary name unlikely to be taken; O_EXCL decides.
std::string RandomLetters(unsigned counter) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      (counter * 0x9E3779B97F4A7C15u);
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    letters += kLetters[mix % kLetters.size()];
    mix = mix / kLetters.size() * 6364136223846793005u + 1442695040888963407u;
  }
  return letters;
}

// The caller's spelling of the directory part of `path`, separator included.
std::string_view CallersDirectory(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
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

PosixFileSystem::PosixFileSystem(std::string currentDirectory, std::string rootDirectory,
                                 TemporaryFiles* temporaryFiles)
    : currentDirectory_(std::move(currentDirectory)),
      rootDirectory_(std::move(rootDirectory)),
      temporaryFiles_(temporaryFiles) {}

std::string PosixFileSystem::Resolve(std::string_view path) const {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  // The path with each component spelled by `spell`.
  const auto joined = [&](const auto& spell) {
    std::string resolved =
        (!text.empty() && text.front() == '/') ? rootDirectory_ : currentDirectory_;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('/', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) {
        const std::string_view component(text.data() + start, end - start);
        resolved = Join(resolved, spell(resolved, component));
      }
      start = end + 1;
    }
    if (!text.empty() && text.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
  };
  // A path that exists as the caller spells it has every component so
  // spelled: one look instead of one a component, as for every log opened.
  std::string exact =
      joined([](const std::string&, std::string_view component) { return component; });
  struct stat status {};
  if (::fstatat(AT_FDCWD, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  return joined([this](const std::string& directory, std::string_view component) {
    return SpellingOnDisk(directory, component, listings_);
  });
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
  // The system ends a path at its first NUL byte, so the name does too.
  path = path.substr(0, path.find('\0'));
  std::string absolute = Absolute(Resolve(path));
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  // A link in the last place of a file's path is what a rename replaces, so
  // it is not followed; a directory given with its separator is.
  struct stat status {};
  const bool lastIsLink = !path.empty() && path.back() != '/' && path.back() != '\\' &&
                          ::lstat(absolute.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  if (!lastIsLink) {
    if (std::optional<std::string> real = RealPath(absolute)) return *real;
  }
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

int PosixFileSystem::OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Open(path, O_WRONLY | O_NOFOLLOW, file);
}

std::optional<FileIdentity> PosixFileSystem::IdentityOf(std::string_view path) {
  if (path.empty()) return std::nullopt;
  struct stat status {};
  if (::stat(Resolve(path).c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::string PosixFileSystem::NameBeside(const std::string& realTarget) {
  // Appended, not joined with +, which GCC 12 wrongly warns of at -O3 (-Wrestrict).
  std::string name = ".";
  name += NameOf(realTarget);
  name += '.';
  name += RandomLetters(++nameCounter_);
  return name;
}

PathKind PosixFileSystem::KindOf(std::string_view path) {
  if (path.empty()) return PathKind::Missing;
  struct stat status {};
  if (::stat(Resolve(path).c_str(), &status) != 0) return PathKind::Missing;
  return S_ISREG(status.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

int PosixFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                  std::unique_ptr<FileHandle>& file) {
  file.reset();
  temporaryPath.clear();
  const std::string real = Resolve(target);
  const std::string name = NameOf(real);
  if (name.empty()) return lastError_.Failed(dos_error::kFileNotFound);
  struct stat old {};
  const bool replacing = ::stat(real.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return lastError_.Failed(dos_error::kAccessDenied);
  return MakeBeside(
      target, real,
      [this](const std::string& path) {
        return temporaryFiles_ == nullptr || temporaryFiles_->Register(path);
      },
      [&file, &old, replacing](const std::string& path) {
        int descriptor = -1;
        do {
          descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                              replacing ? 0600 : 0666);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0) return errno;
        auto handle = std::make_unique<PosixFileHandle>(descriptor);
        if (replacing) {
          // The owner first, as a change of owner clears the set-user-ID bits. A
          // file system that keeps no owners leaves the new file its own.
          if (::geteuid() == 0 && ::fchown(descriptor, old.st_uid, old.st_gid) != 0) errno = 0;
          if (::fchmod(descriptor, old.st_mode & 07777) != 0) {
            const int error = errno;
            handle.reset();
            ::unlink(path.c_str());
            return error;
          }
        }
        file = std::move(handle);
        return 0;
      },
      FileOperation::Open, temporaryPath);
}

int PosixFileSystem::Rename(std::string_view from, std::string_view to) {
  const std::string realFrom = Resolve(from);
  const std::string realTo = Resolve(to);
  if (::rename(realFrom.c_str(), realTo.c_str()) != 0) {
    const int error = errno;
    return lastError_.Failed(
        DosErrorFromErrno(error, FileOperation::Write, DirectoryPartExists(realFrom)), error);
  }
  if (temporaryFiles_ != nullptr) temporaryFiles_->Forget(realFrom);
  listings_.Added(DirectoryOf(realTo), NameOf(realTo));
  return dos_error::kNone;
}

int PosixFileSystem::Remove(std::string_view path) {
  const std::string real = Resolve(path);
  if (::unlink(real.c_str()) != 0) {
    const int error = errno;
    return lastError_.Failed(
        DosErrorFromErrno(error, FileOperation::Write, DirectoryPartExists(real)), error);
  }
  if (temporaryFiles_ != nullptr) temporaryFiles_->Forget(real);
  return dos_error::kNone;
}

int PosixFileSystem::SetAside(std::string_view target, std::string& asidePath) {
  asidePath.clear();
  const std::string real = Resolve(target);
  struct stat status {};
  if (::lstat(real.c_str(), &status) != 0) {
    const int error = errno;
    if (error != ENOENT) {
      return lastError_.Failed(DosErrorFromErrno(error, FileOperation::Write, true), error);
    }
    if (temporaryFiles_ != nullptr && !temporaryFiles_->RegisterAbsent(real)) {
      return lastError_.Failed(dos_error::kTooManyOpenFiles);
    }
    return dos_error::kNone;
  }
  return MakeBeside(
      target, real,
      [this, &real](const std::string& path) {
        return temporaryFiles_ == nullptr || temporaryFiles_->RegisterAside(path, real);
      },
      [&real](const std::string& path) {
        // A link of the link itself where the target is one (flags 0).
        if (::linkat(AT_FDCWD, real.c_str(), AT_FDCWD, path.c_str(), 0) == 0) return 0;
        const int error = errno;
        if (error == EEXIST) return error;
        // No hard links here (a FAT disk): the file itself moves aside, to a
        // name that is free.
        struct stat taken {};
        if (::lstat(path.c_str(), &taken) == 0) return EEXIST;
        return ::rename(real.c_str(), path.c_str()) == 0 ? 0 : errno;
      },
      FileOperation::Write, asidePath);
}

int PosixFileSystem::MakeBeside(std::string_view target, const std::string& realTarget,
                                const std::function<bool(const std::string&)>& note,
                                const std::function<int(const std::string&)>& make,
                                FileOperation operation, std::string& madePath) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = NameBeside(realTarget);
    const std::string path = Join(DirectoryOf(realTarget), name);
    // Noted before it exists, so that no moment is left in which a signal
    // could end the run with the file in place and unnoted.
    if (!note(path)) return lastError_.Failed(dos_error::kTooManyOpenFiles);
    const int error = make(path);
    if (error == 0) {
      madePath = std::string(CallersDirectory(target)) + name;
      return dos_error::kNone;
    }
    if (temporaryFiles_ != nullptr) temporaryFiles_->Forget(path);
    if (error != EEXIST) {
      return lastError_.Failed(DosErrorFromErrno(error, operation, DirectoryPartExists(path)),
                               error);
    }
  }
  return lastError_.Failed(dos_error::kAccessDenied, EEXIST);
}

void PosixFileSystem::ReleaseAsides() {
  if (temporaryFiles_ != nullptr) temporaryFiles_->ReleaseAsides();
}

bool PosixFileSystem::IsNativeDrive(char) {
  return false;
}

int PosixFileSystem::Open(std::string_view path, int flags,
                          std::unique_ptr<FileHandle>& file) const {
  file.reset();
  if (path.empty()) return lastError_.Failed(dos_error::kFileNotFound);
  const std::string real = Resolve(path);
  const bool inPlace = (flags & O_NOFOLLOW) != 0;
  struct stat status {};
  if ((inPlace ? ::lstat(real.c_str(), &status) : ::stat(real.c_str(), &status)) == 0 &&
      !S_ISREG(status.st_mode)) {
    return lastError_.Failed(dos_error::kAccessDenied, S_ISDIR(status.st_mode) ? EISDIR : 0);
  }
  // Non-blocking, so that something swapped in for the file since the check
  // above (a FIFO without a writer) cannot hang the open; fstat then decides.
  int descriptor = -1;
  do {
    descriptor = ::open(real.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    const int error = errno;
    return lastError_.Failed(
        DosErrorFromErrno(error, FileOperation::Open, error != ENOENT || DirectoryPartExists(real)),
        error);
  }
  auto handle = std::make_unique<PosixFileHandle>(descriptor, inPlace);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    return lastError_.Failed(dos_error::kAccessDenied);
  }
  const int statusFlags = ::fcntl(descriptor, F_GETFL);
  if (statusFlags < 0 || ::fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    return lastError_.Failed(DosErrorFromErrno(error, FileOperation::Open), error);
  }
  if ((flags & O_CREAT) != 0) listings_.Added(DirectoryOf(real), NameOf(real));
  file = std::move(handle);
  return dos_error::kNone;
}

}  // namespace lc
