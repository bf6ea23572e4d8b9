/*
 * Creates a nameless temporary file and appends to it; when the last shared_ptr goes, the
 * descriptor is closed and the file with it.
 */
#include "common/body_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/os_error.h"

namespace corvanta {

Result<std::shared_ptr<BodyFile>> BodyFile::create() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string path = dir + "/corvanta-body-XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return err(last_os_error_text());
    ::unlink(path.c_str());
  }
  // The constructor is private, so make_shared cannot call it.
  return std::shared_ptr<BodyFile>(new BodyFile(fd));
}

BodyFile::~BodyFile() { ::close(fd_); }

Status BodyFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(last_os_error_text());
    }
    // Without this, a write that takes nothing would loop forever.
    if (n == 0) return err("failed to write whole buffer");
    bytes.remove_prefix(std::size_t(n));
    // Counted per write, so after a failure size_ still covers the bytes already written.
    size_ += std::uint64_t(n);
  }
  return {};
}

}  // namespace corvanta
