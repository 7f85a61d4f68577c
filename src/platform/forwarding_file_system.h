/*
 * Relays each file service to the wrapped object with the same arguments, output references
 * included, and returns its result unchanged. A derived class replaces single operations and
 * reaches the wrapped services through Inner(). The class keeps nothing but the reference, so any
 * state, such as the files set aside, lives in the wrapped object.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lc {

// File services that pass every operation on to other ones, for a wrapper
// that changes only a few of them: it overrides those and calls Inner() for
// the rest of its work. The wrapped services must outlive it.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  bool IsExistingFile(std::string_view path) override { return inner_.IsExistingFile(path); }
  // The handle comes straight from the wrapped services, so its reads, writes and close do not
  // pass through this class; a wrapper that wants to see them must override the opening calls and
  // put its own handle in `file`.
  int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override {
    return inner_.OpenRead(path, file);
  }
  int OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) override {
    return inner_.OpenReadWrite(path, file);
  }
  int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override {
    return inner_.Create(path, file);
  }
  int OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) override {
    return inner_.OpenInPlace(path, file);
  }
  bool IsExistingDirectory(std::string_view path) override {
    return inner_.IsExistingDirectory(path);
  }
  PathKind KindOf(std::string_view path) override { return inner_.KindOf(path); }
  std::string CanonicalPath(std::string_view path) override { return inner_.CanonicalPath(path); }
  std::optional<FileIdentity> IdentityOf(std::string_view path) override {
    return inner_.IdentityOf(path);
  }
  int CreateBeside(std::string_view target, std::string& temporaryPath,
                   std::unique_ptr<FileHandle>& file) override {
    return inner_.CreateBeside(target, temporaryPath, file);
  }
  int Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }
  int Remove(std::string_view path) override { return inner_.Remove(path); }
  int SetAside(std::string_view target, std::string& asidePath) override {
    return inner_.SetAside(target, asidePath);
  }
  void ReleaseAsides() override { inner_.ReleaseAsides(); }
  bool IsNativeDrive(char letter) override { return inner_.IsNativeDrive(letter); }
  // Must be passed on, since the base class would answer 0. A wrapper that refuses a call by
  // itself has to override this too, or the code of an earlier inner failure would be given for
  // it.
  int LastSystemError() const override { return inner_.LastSystemError(); }

 protected:
  FileSystem& Inner() { return inner_; }
  const FileSystem& Inner() const { return inner_; }

 private:
  // Not owned; copies of a wrapper share the same services.
  FileSystem& inner_;
};

}  // namespace lc
