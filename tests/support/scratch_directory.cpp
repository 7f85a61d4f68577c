/*
 * Gives a test its own directory, with helpers that take paths relative to it. The constructor
 * tries random names until it creates a directory that did not exist, and the destructor restores
 * the owner's permissions before deleting the tree. In between, root_ is the only state and does
 * not change, so the helpers can be called in any order.
 */
#include "support/scratch_directory.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace lc::test {

ScratchDirectory::ScratchDirectory() {
  // create_directory reports whether it made the directory, so a name
  // another test took meanwhile is never shared.
  std::random_device entropy;
  std::mt19937_64 names(entropy());
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        temporary / ("linecutter-test-" + std::to_string(names() % 100000000));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      // Replaces whatever the umask gave with owner-only access; a failure here does not stop the
      // construction.
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      root_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  // Collects errors instead of throwing, since an exception leaving a destructor would end the
  // test program.
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // An entry is opened up before the increment that steps into it, so nested locked directories
    // become readable in turn.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  // The iterator visits what is below the root, not the root itself.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDirectory::PathOf(std::string_view relative) const {
  // Only joins names and creates nothing. An absolute argument would replace the root.
  return (root_ / std::filesystem::path(relative)).string();
}

void ScratchDirectory::WriteFile(std::string_view relative, std::string_view bytes) const {
  const std::filesystem::path path = root_ / std::filesystem::path(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ScratchDirectory::ReadFile(std::string_view relative) const {
  std::ifstream in(root_ / std::filesystem::path(relative), std::ios::binary);
  // A file that cannot be opened reads as an empty string; Exists tells a missing file from an
  // empty one.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchDirectory::Exists(std::string_view relative) const {
  return std::filesystem::exists(root_ / std::filesystem::path(relative));
}

void ScratchDirectory::MakeDirectory(std::string_view relative) const {
  std::filesystem::create_directories(root_ / std::filesystem::path(relative));
}

}  // namespace lc::test
