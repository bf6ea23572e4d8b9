/*
 * Writes a file under a hidden temporary name in the target's own directory, then renames it over
 * the target, so the old file is replaced in a single step. The order is open, then write or
 * copy_from, then commit. Discard undoes whatever was not committed and may be repeated, as the
 * destructor calls it too.
 */
#include "desktop/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "common/os_error.h"

namespace corvanta::desktop {

Status PartFile::open() {
  // Keep the error the target itself would give (access denied on a read-only file).
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) return err(last_os_error_text());
  size_t slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target_.substr(0, slash);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    // For "/a.bin" dir is empty, and the path becomes "/.a.bin.7.part" when the number drawn is 7.
    path_ = dir + "/." + base + "." + std::to_string(rd() % 1000000) + ".part";
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      struct stat st {};
      if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
      return {};
    }
    // Only a name that is already taken is worth another draw.
    if (errno != EEXIST) break;
  }
  std::string text = last_os_error_text();
  // Cleared so that discard cannot unlink a file this object did not create.
  path_.clear();
  return err(text);
}

Status PartFile::write(const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd_, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(last_os_error_text());
    }
    if (n == 0) return err("failed to write whole buffer");
    data += n;
    len -= size_t(n);
  }
  return {};
}

Status PartFile::copy_from(int fd, std::uint64_t size) {
  // Passing an offset leaves the source descriptor's own position alone and lets the buffered
  // fallback resume where copy_file_range stopped.
  off_t in_off = 0;
  while (std::uint64_t(in_off) < size) {
    ssize_t n = ::copy_file_range(fd, &in_off, fd_, nullptr, size - std::uint64_t(in_off), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      // Across file systems on older kernels: copy through a buffer.
      char buf[64 * 1024];
      while (std::uint64_t(in_off) < size) {
        ssize_t r = ::pread(fd, buf, std::min<std::uint64_t>(sizeof buf, size - std::uint64_t(in_off)), in_off);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return err(r < 0 ? last_os_error_text() : "failed to fill whole buffer");
        if (auto s = write(buf, size_t(r)); !s) return s;
        in_off += r;
      }
      return {};
    }
    if (n < 0) return err(last_os_error_text());
    if (n == 0) return err("failed to write whole buffer");
  }
  return {};
}

Status PartFile::commit() {
  int fd = fd_;
  // Reset before closing so that discard cannot close the same number again; path_ stays set until
  // the rename succeeds, so after a failure discard still removes the hidden file.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return err(last_os_error_text());
  if (::rename(path_.c_str(), target_.c_str()) != 0) return err(last_os_error_text());
  path_.clear();
  return {};
}

void PartFile::discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace corvanta::desktop
