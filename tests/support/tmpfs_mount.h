#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace lc::test {

// A small tmpfs mounted on an existing empty directory, for a full or a
// write-protected disk. It is mounted in a mount namespace of this process's
// own (which the programs it starts inherit), so nothing outside the test
// sees it. Mounting needs the right to mount (root in a sandbox that allows
// it); Mounted() tells whether it worked, so that a test can skip where it
// does not. Unmounted (lazily) when the object goes, which must happen
// before the directory itself is removed.
class TmpfsMount {
 public:
  // `options` as mount(8) takes them for a tmpfs: "size=64k,nr_inodes=3".
  TmpfsMount(std::string directory, std::string options)
      : directory_(std::move(directory)), options_(std::move(options) + ",mode=0755") {
    mounted_ = unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", directory_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool Mounted() const { return mounted_; }

  // Remounts it read-only: every write or create then fails with EROFS.
  bool MakeReadOnly() {
    return mounted_ && mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                             options_.c_str()) == 0;
  }

  // Writes a filler file until the file system is full; true when a write
  // met ENOSPC.
  bool Fill() const {
    const std::string path = directory_ + "/FILLER";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'x');
    bool full = false;
    for (;;) {
      const ssize_t put = write(fd, block.data(), block.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        full = errno == ENOSPC;
        break;
      }
    }
    // A last partial block may still fit; fill it byte by byte.
    while (full && write(fd, block.data(), 1) == 1) {
    }
    close(fd);
    return full;
  }

 private:
  std::string directory_;
  std::string options_;
  bool mounted_ = false;
};

}  // namespace lc::test
