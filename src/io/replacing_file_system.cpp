#include "io/replacing_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/dos_error.h"
#include "platform/system_error.h"

namespace lc {

namespace {

// A new file's handle whose Close makes the bytes durable before closing, so
// that a rename after it never puts a file in place that a crash could lose.
class SyncingHandle final : public FileHandle {
 public:
  explicit SyncingHandle(std::unique_ptr<FileHandle> inner) : inner_(std::move(inner)) {}

  [[nodiscard]] int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    return inner_->Read(buffer, capacity, got);
  }
  [[nodiscard]] int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& got) override {
    return inner_->ReadAt(offset, buffer, capacity, got);
  }
  [[nodiscard]] int Write(const std::uint8_t* data, std::size_t size) override {
    return inner_->Write(data, size);
  }
  [[nodiscard]] int Size(std::uint64_t& bytes) override { return inner_->Size(bytes); }
  [[nodiscard]] int Sync() override { return inner_->Sync(); }
  int LastSystemError() const override { return inner_->LastSystemError(); }
  [[nodiscard]] int Close() override {
    const int syncError = inner_->Sync();
    const int closeError = inner_->Close();
    return syncError != 0 ? syncError : closeError;
  }

 private:
  std::unique_ptr<FileHandle> inner_;
};

}  // namespace

ReplacingFileSystem::ReplacingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

ReplacingFileSystem::~ReplacingFileSystem() {
  // The run is ending and has no one left to tell: a new file that cannot be
  // removed stays, and the old file stays as it was either way.
  for (const Replacement& replacement : pending_) {
    static_cast<void>(Inner().Remove(replacement.temporaryPath));
  }
}

std::vector<ReplacingFileSystem::Replacement>::iterator ReplacingFileSystem::Pending(
    std::string_view target) {
  return std::find_if(pending_.begin(), pending_.end(),
                      [&](const Replacement& r) { return r.target == target; });
}

void ReplacingFileSystem::Discard(std::string_view target) {
  const auto found = Pending(target);
  if (found == pending_.end()) return;
  if (Inner().Remove(found->temporaryPath) == 0) {
    pending_.erase(found);
  } else {
    found->target.clear();  // no Commit finds it; the destructor tries again
  }
}

int ReplacingFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  file.reset();
  Discard(path);
  const PathKind kind = Inner().KindOf(path);
  refusedItself_ = kind == PathKind::Other;
  if (refusedItself_) return dos_error::kAccessDenied;
  std::string temporaryPath;
  const int error = Inner().CreateBeside(path, temporaryPath, file);
  if (error != 0 && kind == PathKind::RegularFile &&
      IsPermissionRefusal(Inner().LastSystemError())) {
    return Inner().OpenInPlace(path, file);
  }
  if (error != 0) return error;
  pending_.push_back({std::string(path), std::move(temporaryPath)});
  file = std::make_unique<SyncingHandle>(std::move(file));
  return dos_error::kNone;
}

int ReplacingFileSystem::Commit(std::string_view target) {
  const auto found = Pending(target);
  if (found == pending_.end()) return dos_error::kNone;
  const int error = Inner().Rename(found->temporaryPath, found->target);
  if (error == 0) pending_.erase(found);
  return error;
}

void ReplacingFileSystem::Commit(std::string_view target, IoState& io, const IoCheck& check) {
  if (const int error = Commit(target); error != 0) {
    io.Fail(error, IoFailure{"replace",
                             std::string(target),
                             Inner().CanonicalPath(target),
                             Inner().LastSystemError(),
                             {}});
  }
  io.Conclude(check);
}

int ReplacingFileSystem::CommitTogether(const std::vector<std::string_view>& targets,
                                        CommitFailure& failure) {
  std::vector<Swap> swaps;
  std::size_t index = 0;
  for (const std::string_view target : targets) {
    if (const auto found = Pending(target); found != pending_.end()) {
      swaps.push_back({found->target, found->temporaryPath, {}, index});
    }
    ++index;
  }
  for (std::size_t k = 0; k < swaps.size(); ++k) {
    if (const int error = Inner().SetAside(swaps[k].target, swaps[k].asidePath); error != 0) {
      failure = {swaps[k].index, Inner().LastSystemError()};
      PutBack(swaps, k, 0);
      return error;
    }
  }
  for (std::size_t k = 0; k < swaps.size(); ++k) {
    if (const int error = Inner().Rename(swaps[k].temporaryPath, swaps[k].target); error != 0) {
      failure = {swaps[k].index, Inner().LastSystemError()};
      PutBack(swaps, swaps.size(), k);
      return error;
    }
    pending_.erase(Pending(swaps[k].target));
  }
  Inner().ReleaseAsides();
  RemoveAsides(swaps, swaps.size());
  return dos_error::kNone;
}

void ReplacingFileSystem::PutBack(std::vector<Swap>& swaps, std::size_t setAside,
                                  std::size_t renamed) {
  for (std::size_t k = 0; k < setAside; ++k) {
    // Onto a target that still holds its old file as well (a hard link),
    // the rename changes nothing.
    if (!swaps[k].asidePath.empty()) {
      // An old file that cannot be put back is kept where it was set aside:
      // RemoveAsides passes over it, so it is never lost.
      if (Inner().Rename(swaps[k].asidePath, swaps[k].target) != 0) swaps[k].asidePath.clear();
    } else if (k < renamed) {
      // The commit's own failure is what the caller reports; a new file that
      // cannot be taken away again stays where it is.
      static_cast<void>(Inner().Remove(swaps[k].target));
    }
  }
  Inner().ReleaseAsides();
  RemoveAsides(swaps, setAside);
}

void ReplacingFileSystem::RemoveAsides(const std::vector<Swap>& swaps, std::size_t setAside) {
  for (std::size_t k = 0; k < setAside; ++k) {
    // One put back by a rename is gone already.
    if (!swaps[k].asidePath.empty() && Inner().KindOf(swaps[k].asidePath) != PathKind::Missing) {
      // An old file left aside is only a stray copy beside the target.
      static_cast<void>(Inner().Remove(swaps[k].asidePath));
    }
  }
}

void ReplacingFileSystem::CommitTogether(std::initializer_list<CommitStep> steps, IoState& io) {
  std::vector<std::string_view> targets;
  for (const CommitStep& step : steps) targets.push_back(step.target);
  CommitFailure failure;
  const int error = CommitTogether(targets, failure);
  if (error == 0) return;
  const CommitStep& step = std::data(steps)[failure.index];
  io.Fail(error, IoFailure{"replace",
                           std::string(step.target),
                           Inner().CanonicalPath(step.target),
                           failure.systemCode,
                           {}});
  io.Conclude(step.check);
}

}  // namespace lc
