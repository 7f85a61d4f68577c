/*
 * Injects failures and runs test actions in front of another file system. An open or create first
 * asks Check by path; if no fault hits, the wrapped file system does the work and Wrap puts a
 * FaultyHandle around the file it hands back. That handle asks the same Check before it reads,
 * writes, syncs or closes, so the counts of a fault run on across all files whose path matches.
 * The file system and each handle separately remember whether their last failure was injected,
 * which decides whose code LastSystemError reports.
 */
#include "support/faulty_file_system.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace lc::test {

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  // toupper is undefined for negative values other than EOF, so a char above 0x7F has to pass
  // through unsigned char first.
  const auto fold = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

// A file of the wrapped file system whose reads, writes and close ask the
// FaultyFileSystem first.
class FaultyHandle final : public FileHandle {
 public:
  FaultyHandle(FaultyFileSystem& owner, std::string path, std::unique_ptr<FileHandle> inner)
      : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}

  [[nodiscard]] int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    // A plain read carries no offset of its own, so position_ stands in for it and a fault with a
    // readOffset can hit Read as well as ReadAt.
    if (const int error = Check(FaultOperation::Read, position_); error != 0) return error;
    const int error = Passed(inner_->Read(buffer, capacity, got));
    // Advances by what was really read, not by capacity: after a read that got 4 bytes from the
    // start, the next one is checked at offset 4. ReadAt leaves position_ alone.
    position_ += got;
    return error;
  }

  [[nodiscard]] int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& got) override {
    got = 0;
    if (const int error = Check(FaultOperation::Read, offset); error != 0) return error;
    return Passed(inner_->ReadAt(offset, buffer, capacity, got));
  }

  [[nodiscard]] int Write(const std::uint8_t* data, std::size_t size) override {
    if (const int error = Check(FaultOperation::Write); error != 0) return error;
    return Passed(inner_->Write(data, size));
  }

  [[nodiscard]] int Size(std::uint64_t& bytes) override { return Passed(inner_->Size(bytes)); }

  [[nodiscard]] int Sync() override {
    if (const int error = Check(FaultOperation::Sync); error != 0) return error;
    return Passed(inner_->Sync());
  }

  [[nodiscard]] int Close() override {
    // The wrapped file is closed whatever Check says, so an injected failure leaks no open file.
    // The injected error wins over one from the real close.
    const int injected = Check(FaultOperation::Close);
    const int error = inner_->Close();
    return injected != 0 ? injected : Passed(error);
  }

  int LastSystemError() const override {
    return lastFailureInjected_ ? injectedSystemError_.load() : inner_->LastSystemError();
  }

 private:
  [[nodiscard]] int Check(FaultOperation operation, std::uint64_t readOffset = 0) {
    int systemError = 0;
    const int error = owner_.Check(operation, path_, systemError, readOffset);
    if (error != 0) {
      // The code is stored before the flag, so a thread that sees this flag set does not load a
      // code from before this failure. Both are atomic because ReadAt may run on several threads.
      injectedSystemError_ = systemError;
      lastFailureInjected_ = true;
    }
    return error;
  }
  int Passed(int error) {
    // Only a real failure clears the flag; after a success, LastSystemError still speaks of the
    // failure before it.
    if (error != 0) lastFailureInjected_ = false;
    return error;
  }

  std::atomic<int> injectedSystemError_{0};
  std::atomic<bool> lastFailureInjected_{false};
  std::uint64_t position_ = 0;  // where Read goes on
  FaultyFileSystem& owner_;
  std::string path_;
  std::unique_ptr<FileHandle> inner_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

FaultyFileSystem::~FaultyFileSystem() = default;

void FaultyFileSystem::Add(Fault fault) {
  faults_.push_back({std::move(fault), 0});
}

void FaultyFileSystem::OnEvery(FaultOperation operation, std::function<void()> action,
                               std::string pathPart) {
  actions_.push_back(
      {operation, std::move(pathPart), [action = std::move(action)](std::uint64_t) { action(); }});
}

void FaultyFileSystem::OnEveryRead(std::function<void(std::uint64_t offset)> action,
                                   std::string pathPart) {
  actions_.push_back({FaultOperation::Read, std::move(pathPart), std::move(action)});
}

int FaultyFileSystem::Check(FaultOperation operation, std::string_view path, int& systemError,
                            std::uint64_t readOffset) {
  // The lock is held while the actions run, so other threads wait for a slow one. It is recursive
  // so that an action may itself use files of this file system on the same thread.
  const std::lock_guard lock(mutex_);
  for (const Action& each : actions_) {
    if (each.operation == operation && ContainsIgnoringCase(path, each.pathPart)) {
      each.action(readOffset);
    }
  }
  int error = 0;
  // The loop goes on after a hit, so that later faults count this operation too. If several hit at
  // once, the one added first gives the error, and injected_ rises by one.
  for (Armed& armed : faults_) {
    if (armed.fault.operation != operation || !ContainsIgnoringCase(path, armed.fault.pathPart) ||
        (armed.fault.readOffset && *armed.fault.readOffset != readOffset)) {
      continue;
    }
    ++armed.seen;
    // With nth 3, the third matching operation fails; with repeat, the fourth and later ones fail
    // as well.
    const bool hit =
        armed.fault.repeat ? armed.seen >= armed.fault.nth : armed.seen == armed.fault.nth;
    if (hit && error == 0) {
      error = armed.fault.errorNumber;
      systemError = armed.fault.systemError;
    }
  }
  if (error != 0) ++injected_;
  return error;
}

int FaultyFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (const int error = CheckPath(FaultOperation::Open, path); error != 0) {
    file.reset();
    return error;
  }
  return Wrap(Inner().OpenRead(path, file), std::string(path), file);
}

int FaultyFileSystem::OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (const int error = CheckPath(FaultOperation::Open, path); error != 0) {
    file.reset();
    return error;
  }
  return Wrap(Inner().OpenReadWrite(path, file), std::string(path), file);
}

int FaultyFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (const int error = CheckPath(FaultOperation::Create, path); error != 0) {
    file.reset();
    return error;
  }
  return Wrap(Inner().Create(path, file), std::string(path), file);
}

int FaultyFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                   std::unique_ptr<FileHandle>& file) {
  if (const int error = CheckPath(FaultOperation::CreateBeside, target); error != 0) {
    file.reset();
    temporaryPath.clear();
    return error;
  }
  // Kept apart from the call to Wrap: temporaryPath is filled in here, and as arguments of one
  // call it could be copied before that.
  const int error = Inner().CreateBeside(target, temporaryPath, file);
  return Wrap(error, temporaryPath, file);
}

int FaultyFileSystem::OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (const int error = CheckPath(FaultOperation::OpenInPlace, path); error != 0) {
    file.reset();
    return error;
  }
  return Wrap(Inner().OpenInPlace(path, file), std::string(path), file);
}

int FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  if (const int error = CheckPath(FaultOperation::Rename, to); error != 0) return error;
  return Inner().Rename(from, to);
}

int FaultyFileSystem::SetAside(std::string_view target, std::string& asidePath) {
  if (const int error = CheckPath(FaultOperation::SetAside, target); error != 0) {
    asidePath.clear();
    return error;
  }
  return Inner().SetAside(target, asidePath);
}

int FaultyFileSystem::Remove(std::string_view path) {
  if (const int error = CheckPath(FaultOperation::Remove, path); error != 0) return error;
  return Inner().Remove(path);
}

int FaultyFileSystem::CheckPath(FaultOperation operation, std::string_view path) {
  int systemError = 0;
  const int error = Check(operation, path, systemError);
  if (error != 0) injectedSystemError_ = systemError;
  // Set on every check, so an operation that is let through also clears an earlier injected
  // failure, and LastSystemError then asks the wrapped file system.
  lastFailureInjected_ = error != 0;
  return error;
}

int FaultyFileSystem::LastSystemError() const {
  return lastFailureInjected_ ? injectedSystemError_ : Inner().LastSystemError();
}

int FaultyFileSystem::Wrap(int error, std::string path, std::unique_ptr<FileHandle>& file) {
  // A failed open is passed on unwrapped, with file left as the wrapped file system set it.
  if (error == 0 && file != nullptr) {
    file = std::make_unique<FaultyHandle>(*this, std::move(path), std::move(file));
  }
  return error;
}

}  // namespace lc::test
