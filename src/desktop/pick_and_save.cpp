// pick_file and save_blob: a file chosen in the Open dialog, bytes written where the Save dialog
// says.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/os_error.h"
#include "common/utf8.h"
#include "desktop/desktop.h"
#include "desktop/dialog_host.h"
#include "desktop/file_names.h"

namespace corvanta::desktop {
namespace {

// Creates or truncates `path` and writes every byte. A failure leaves the file as it got.
Status write_whole_file(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return err(last_os_error_text());
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string text = last_os_error_text();
      ::close(fd);
      return err(text);
    }
    if (n == 0) {
      ::close(fd);
      return err("failed to write whole buffer");
    }
    done += size_t(n);
  }
  if (::close(fd) != 0 && errno != EINTR) return err(last_os_error_text());
  return {};
}

}  // namespace

std::optional<std::string> pick_file(shell::App& app) {
  auto choice = choose_file_to_open(app);
  if (choice.kind != platform::DialogChoice::Kind::Path) return std::nullopt;
  return utf8::to_valid_lossy(choice.path);
}

Result<std::optional<std::string>> save_blob(shell::App& app, const shell::Invoke& request) {
  if (!request.body.raw) return err("expected a raw body");
  auto choice = choose_save_location(app, suggested_file_name(request.headers));
  switch (choice.kind) {
    case platform::DialogChoice::Kind::Cancelled:
      return std::optional<std::string>();
    case platform::DialogChoice::Kind::NotPath:
      return err("Picked location is not a filesystem path");
    case platform::DialogChoice::Kind::Path:
      break;
  }
  if (auto s = write_whole_file(choice.path, request.body.bytes); !s) return std::move(s).take_error();
  return std::optional<std::string>(utf8::to_valid_lossy(choice.path));
}

}  // namespace corvanta::desktop
