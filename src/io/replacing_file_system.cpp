#include "io/replacing_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/dos_error.h"

namespace lc {

namespace {

// A new file's handle whose Close makes the bytes durable before closing, so
// that a rename after it never puts a file in place that a crash could lose.
class SyncingHandle final : public FileHandle {
 public:
  explicit SyncingHandle(std::unique_ptr<FileHandle> inner) : inner_(std::move(inner)) {}

  int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    return inner_->Read(buffer, capacity, got);
  }
  int Write(const std::uint8_t* data, std::size_t size) override {
    return inner_->Write(data, size);
  }
  int Size(std::uint64_t& bytes) override { return inner_->Size(bytes); }
  int Sync() override { return inner_->Sync(); }
  int LastSystemError() const override { return inner_->LastSystemError(); }
  int Close() override {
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
  for (const Replacement& replacement : pending_) Inner().Remove(replacement.temporaryPath);
}

void ReplacingFileSystem::Discard(std::string_view target) {
  const auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const Replacement& r) { return r.target == target; });
  if (found == pending_.end()) return;
  Inner().Remove(found->temporaryPath);
  pending_.erase(found);
}

int ReplacingFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  file.reset();
  Discard(path);
  const PathKind kind = Inner().KindOf(path);
  refusedItself_ = kind == PathKind::Other;
  if (refusedItself_) return dos_error::kAccessDenied;
  std::string temporaryPath;
  const int error = Inner().CreateBeside(path, temporaryPath, file);
  if (error == dos_error::kAccessDenied && kind == PathKind::RegularFile) {
    return Inner().Create(path, file);
  }
  if (error != 0) return error;
  pending_.push_back({std::string(path), std::move(temporaryPath)});
  file = std::make_unique<SyncingHandle>(std::move(file));
  return dos_error::kNone;
}

int ReplacingFileSystem::Commit(std::string_view target) {
  const auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const Replacement& r) { return r.target == target; });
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

}  // namespace lc
