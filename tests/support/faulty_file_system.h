#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forwarding_file_system.h"

namespace lc::test {

// The operations a Fault can hit. Open covers OpenRead and OpenReadWrite;
// Create and CreateBeside are counted apart (CreateBeside matches the
// target's path). Sync, Write, Read and Close match the path the file was
// opened under (for a file made by CreateBeside, its temporary path, which
// holds the target's name); Rename matches the path it renames onto, SetAside
// and OpenInPlace the target's, Remove the path it removes.
enum class FaultOperation {
  Open,
  Create,
  CreateBeside,
  OpenInPlace,
  Read,
  Write,
  Sync,
  Close,
  Rename,
  SetAside,
  Remove
};

// One injected failure: the `nth` (1-based) `operation` on any file whose
// path, as the caller passed it, contains `pathPart` (ASCII case ignored; an
// empty part matches every path) fails with `errorNumber`. With `repeat`,
// every later such operation fails too (a disk that stays full). With
// `readOffset`, only the reads (plain or at an offset) that begin at that
// offset of the file count, so that a fault hits the same read whichever
// thread makes it and in whatever order.
struct Fault {
  FaultOperation operation;
  std::string pathPart;
  int nth = 1;
  int errorNumber;
  bool repeat = false;
  // The system's code that LastSystemError then reports (errno on POSIX); 0
  // stands for a refusal of the program's own.
  int systemError = 0;
  std::optional<std::uint64_t> readOffset = std::nullopt;
};

// A FileSystem that passes everything to another one except the failures it
// was told to inject. A failed open or create does not reach the wrapped
// file system (nothing is created or emptied); a failed read returns no
// bytes and consumes none; a failed write stores nothing; a failed close
// still closes the wrapped file. Operations are counted per fault from the
// moment it is added; a failed sync syncs nothing and a failed rename moves
// nothing, a failed SetAside sets nothing aside. IsExistingFile,
// IsExistingDirectory, KindOf, CanonicalPath, IdentityOf, ReleaseAsides and
// IsNativeDrive are passed through untouched; a failed Remove removes nothing. The FaultyFileSystem
// must outlive the files opened through it. Files may be read from several
// threads at once: the operations are counted, and the actions run, one at a
// time.
//
//   FaultyFileSystem files(disk);
//   files.Add({FaultOperation::Read, "SYSOP.LOG", 3, dos_error::kGeneralFailure});
//   files.Add({FaultOperation::Write, "LCUT.DAT", 1, dos_error::kDiskFull, true});
class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner);
  ~FaultyFileSystem() override;

  void Add(Fault fault);
  // `action` runs at every operation of that kind (a slow disk, say) on a
  // path that contains `pathPart` (as for a Fault), before any failure is
  // injected.
  void OnEvery(FaultOperation operation, std::function<void()> action, std::string pathPart = "");
  // The same for every read, told the offset of the file at which it begins.
  void OnEveryRead(std::function<void(std::uint64_t offset)> action, std::string pathPart = "");
  // How many failures have been injected so far, over all faults.
  int Injected() const { return injected_; }

  [[nodiscard]] int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenReadWrite(std::string_view path,
                                  std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int CreateBeside(std::string_view target, std::string& temporaryPath,
                                 std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Rename(std::string_view from, std::string_view to) override;
  [[nodiscard]] int SetAside(std::string_view target, std::string& asidePath) override;
  [[nodiscard]] int Remove(std::string_view path) override;
  // The injected fault's system code when the last failure was injected,
  // else the wrapped file system's.
  int LastSystemError() const override;

  // The error to inject for this operation on this path (for a read, at
  // `readOffset`), or 0; counts it. Called by the files opened through this
  // file system, which take the injected fault's system code from
  // `systemError`.
  [[nodiscard]] int Check(FaultOperation operation, std::string_view path, int& systemError,
                          std::uint64_t readOffset = 0);

 private:
  struct Armed {
    Fault fault;
    int seen = 0;
  };
  [[nodiscard]] int Wrap(int error, std::string path, std::unique_ptr<FileHandle>& file);
  // Check for an operation on a path: notes whether the failure, if any, is injected.
  [[nodiscard]] int CheckPath(FaultOperation operation, std::string_view path);

  std::vector<Armed> faults_;
  struct Action {
    FaultOperation operation;
    std::string pathPart;
    std::function<void(std::uint64_t readOffset)> action;
  };
  std::recursive_mutex mutex_;  // over the counts and the actions
  std::vector<Action> actions_;
  int injected_ = 0;
  int injectedSystemError_ = 0;
  bool lastFailureInjected_ = false;
};

}  // namespace lc::test
