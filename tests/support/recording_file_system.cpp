/*
 * Puts a log in front of another file system: each noted operation becomes one line of text, and
 * the call itself goes to the inner object. The opening methods call the inner file system first
 * and pass the result to Wrap, which notes it and, on success, replaces the handle with a
 * RecordingHandle. That handle notes its own operations in the same list through Note, so the
 * lines of different files stand in one common order.
 */
#include "support/recording_file_system.h"

namespace lc::test {

namespace {

class RecordingHandle final : public FileHandle {
 public:
  RecordingHandle(RecordingFileSystem& files, std::string path, std::unique_ptr<FileHandle> inner)
      : files_(files), path_(std::move(path)), inner_(std::move(inner)) {}

  [[nodiscard]] int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    const int error = inner_->Read(buffer, capacity, got);
    // Noted with the offset before it moves on. If a read of 100 bytes at 0 gets 40, the line says
    // "100 at 0" and the next read is noted at 40.
    NoteRead(position_, capacity, error);
    position_ += got;
    return error;
  }
  [[nodiscard]] int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& got) override {
    // Leaves position_ alone, as the offset comes from the caller.
    const int error = inner_->ReadAt(offset, buffer, capacity, got);
    NoteRead(offset, capacity, error);
    return error;
  }
  [[nodiscard]] int Write(const std::uint8_t* data, std::size_t size) override {
    // Noted before the call, so a write that fails leaves the same line as one that succeeds; the
    // same goes for sync and close.
    files_.Note("write " + path_);
    return inner_->Write(data, size);
  }
  [[nodiscard]] int Size(std::uint64_t& bytes) override { return inner_->Size(bytes); }
  int LastSystemError() const override { return inner_->LastSystemError(); }
  [[nodiscard]] int Sync() override {
    files_.Note("sync " + path_);
    return inner_->Sync();
  }
  [[nodiscard]] int Close() override {
    files_.Note("close " + path_);
    return inner_->Close();
  }

 private:
  void NoteRead(std::uint64_t offset, std::size_t capacity, int error) {
    files_.Note("read " + path_ + " " +
                (error != 0 ? "failed " + std::to_string(error) : std::to_string(capacity)) +
                " at " + std::to_string(offset));
  }

  // A plain reference, so the recording file system must outlive the handles it gave out.
  RecordingFileSystem& files_;
  std::string path_;
  std::uint64_t position_ = 0;  // where Read goes on
  std::unique_ptr<FileHandle> inner_;
};

}  // namespace

// Handles on several threads share this list, so the lock covers the append.
void RecordingFileSystem::Note(std::string operation) {
  const std::lock_guard lock(mutex_);
  operations_.push_back(std::move(operation));
}

int RecordingFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Wrap("open", path, Inner().OpenRead(path, file), file);
}

int RecordingFileSystem::OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Wrap("open", path, Inner().OpenReadWrite(path, file), file);
}

int RecordingFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return Wrap("create", path, Inner().Create(path, file), file);
}

int RecordingFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                      std::unique_ptr<FileHandle>& file) {
  // Passes the target and not the temporary path, so later lines of this handle carry the target's
  // name and do not depend on how the temporary file was named.
  return Wrap("create beside", target, Inner().CreateBeside(target, temporaryPath, file), file);
}

int RecordingFileSystem::Rename(std::string_view from, std::string_view to) {
  Note("rename " + std::string(from) + " " + std::string(to));
  return Inner().Rename(from, to);
}

int RecordingFileSystem::Remove(std::string_view path) {
  Note("remove " + std::string(path));
  return Inner().Remove(path);
}

int RecordingFileSystem::Wrap(std::string_view what, std::string_view path, int error,
                              std::unique_ptr<FileHandle>& file) {
  Note(std::string(what) + " " + std::string(path) +
       (error != 0 ? " failed " + std::to_string(error) : std::string()));
  // After a failure, file stays as the inner call left it.
  if (error == 0) {
    file = std::make_unique<RecordingHandle>(*this, std::string(path), std::move(file));
  }
  return error;
}

}  // namespace lc::test
