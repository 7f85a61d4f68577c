#include "platform/temporary_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <stdio.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace lc {

namespace {

#ifdef _WIN32
// The path's code page 437 bytes converted on the stack (the console's
// control handler runs on a thread of its own, while the program may hold
// the file open: it is made shareable for deletion, and goes when its last
// handle closes).
bool Widened(const char* path, wchar_t (&wide)[TemporaryFiles::kMaxPath]) {
  constexpr UINT kCodePage437 = 437;
  return ::MultiByteToWideChar(kCodePage437, 0, path, -1, wide, TemporaryFiles::kMaxPath) > 0;
}
#endif

// unlink(2) on POSIX, DeleteFileW on Windows.
void RemoveNoted(const char* path) {
#ifdef _WIN32
  wchar_t wide[TemporaryFiles::kMaxPath];
  if (Widened(path, wide)) ::DeleteFileW(wide);
#else
  ::unlink(path);
#endif
}

// rename(2) on POSIX, MoveFileExW replacing on Windows.
void MoveNoted(const char* from, const char* to) {
#ifdef _WIN32
  wchar_t wideFrom[TemporaryFiles::kMaxPath];
  wchar_t wideTo[TemporaryFiles::kMaxPath];
  if (Widened(from, wideFrom) && Widened(to, wideTo)) {
    ::MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING);
  }
#else
  ::rename(from, to);
#endif
}

bool Copy(std::string_view text, char (&into)[TemporaryFiles::kMaxPath]) {
  if (text.size() >= TemporaryFiles::kMaxPath) return false;
  text.copy(into, text.size());
  into[text.size()] = '\0';
  return true;
}

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free atomics");

bool TemporaryFiles::Note(Kind kind, std::string_view path, std::string_view restoreTo) {
  for (Slot& slot : slots_) {
    if (slot.used.load()) continue;
    if (!Copy(path, slot.path) || !Copy(restoreTo, slot.restoreTo)) return false;
    slot.kind = kind;
    if (kind != Kind::Temporary) puttingBack_.store(true);
    slot.used.store(true);
    return true;
  }
  return false;
}

bool TemporaryFiles::Register(std::string_view path) {
  return Note(Kind::Temporary, path, {});
}

bool TemporaryFiles::RegisterAside(std::string_view asidePath, std::string_view target) {
  return Note(Kind::Aside, asidePath, target);
}

bool TemporaryFiles::RegisterAbsent(std::string_view target) {
  return Note(Kind::Absent, target, {});
}

void TemporaryFiles::Forget(std::string_view path) {
  for (Slot& slot : slots_) {
    if (slot.used.load() && std::string_view(slot.path) == path) {
      slot.used.store(false);
      return;
    }
  }
}

void TemporaryFiles::ReleaseAsides() {
  // One store ends the putting back of every note at once: a signal sees
  // either all the old files to put back or none.
  puttingBack_.store(false);
  for (Slot& slot : slots_) {
    if (slot.used.load() && slot.kind == Kind::Absent) slot.used.store(false);
  }
}

void TemporaryFiles::RemoveAll() {
  const int savedErrno = errno;
  if (puttingBack_.exchange(false)) {
    for (Slot& slot : slots_) {
      if (!slot.used.load()) continue;
      if (slot.kind == Kind::Aside) MoveNoted(slot.path, slot.restoreTo);
      // A target that had no old file loses the new one it was given.
      if (slot.kind == Kind::Absent && slot.used.exchange(false)) RemoveNoted(slot.path);
    }
  }
  // A file set aside that was put back is gone from its temporary name; one
  // still there (a hard link of a file never replaced) is an extra name.
  for (Slot& slot : slots_) {
    if (slot.used.exchange(false) && slot.kind != Kind::Absent) RemoveNoted(slot.path);
  }
  errno = savedErrno;
}

}  // namespace lc
