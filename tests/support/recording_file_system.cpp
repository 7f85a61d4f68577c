#include "support/recording_file_system.h"

namespace lc::test {

namespace {

class RecordingHandle final : public FileHandle {
 public:
  RecordingHandle(RecordingFileSystem& files, std::string path, std::unique_ptr<FileHandle> inner)
      : files_(files), path_(std::move(path)), inner_(std::move(inner)) {}

  int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    const int error = inner_->Read(buffer, capacity, got);
    files_.Note("read " + path_ + " " +
                (error != 0 ? "failed " + std::to_string(error) : std::to_string(capacity)));
    return error;
  }
  int Write(const std::uint8_t* data, std::size_t size) override {
    files_.Note("write " + path_);
    return inner_->Write(data, size);
  }
  int Size(std::uint64_t& bytes) override { return inner_->Size(bytes); }
  int LastSystemError() const override { return inner_->LastSystemError(); }
  int Sync() override {
    files_.Note("sync " + path_);
    return inner_->Sync();
  }
  int Close() override {
    files_.Note("close " + path_);
    return inner_->Close();
  }

 private:
  RecordingFileSystem& files_;
  std::string path_;
  std::unique_ptr<FileHandle> inner_;
};

}  // namespace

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
  if (error == 0) {
    file = std::make_unique<RecordingHandle>(*this, std::string(path), std::move(file));
  }
  return error;
}

}  // namespace lc::test
