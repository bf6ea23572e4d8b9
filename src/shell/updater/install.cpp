/*
 * Copies the package into a temporary file and renames that over the executable. Content, mode and
 * fsync must all be finished before the rename, since that step makes the file visible under its
 * final name. Once the temporary exists, errors up to and including the rename go through `fail`,
 * which closes the descriptors and removes it.
 */
#include "shell/updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace corvanta::shell::updater {

namespace {

Error os_error(const std::string& what) { return err("cannot install the update: " + what + ": " + std::strerror(errno)); }

}  // namespace

Status install_executable(const std::string& package_path, const std::string& executable_path) {
  const std::string dir = std::filesystem::path(executable_path).parent_path().string();
  int in = ::open(package_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return os_error("open the package");
  // The temporary sits in the target's directory because rename cannot cross file systems.
  std::string tmp = dir + "/.corvanta-update-XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  int out = ::mkstemp(name.data());
  if (out < 0) {
    auto e = os_error("create a file in " + dir);
    ::close(in);
    return e;
  }
  tmp = name.data();
  auto fail = [&](const std::string& what) -> Status {
    // The message is built first, as close and unlink may overwrite errno.
    auto e = os_error(what);
    ::close(in);
    if (out >= 0) ::close(out);
    ::unlink(tmp.c_str());
    return e;
  };
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("read the package");
    if (n == 0) break;
    // write may accept fewer bytes than asked: if it takes 4096 of 65536, the next call starts at
    // offset 4096.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf.data() + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return fail("write " + tmp);
      off += w;
    }
  }
  struct stat st {};
  // mkstemp creates the file for its owner only, so the old program's mode is carried over, or
  // 0755 if there is none. Owner execute is then added: 0644 becomes 0744.
  mode_t mode = ::stat(executable_path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  if (::fchmod(out, mode | 0100) != 0) return fail("set permissions");
  if (::fsync(out) != 0) return fail("flush " + tmp);
  if (::close(out) != 0) {
    // The descriptor must not be closed again by `fail`, since its number may already be reused.
    out = -1;
    return fail("close " + tmp);
  }
  out = -1;
  if (::rename(tmp.c_str(), executable_path.c_str()) != 0) return fail("replace " + executable_path);
  ::close(in);
  // Syncing the directory makes the rename itself durable. Failure is ignored because the new
  // program is already in place.
  if (int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace corvanta::shell::updater
