// pick_file and save_blob: a file chosen in the Open dialog, bytes written where the Save dialog
// says.
#include "common/utf8.h"
#include "desktop/desktop.h"
#include "desktop/dialog_host.h"
#include "desktop/file_names.h"
#include "desktop/part_file.h"

namespace corvanta::desktop {
namespace {

// Writes the body beside `path` and moves it over `path` once complete: a failed write (a full
// disk, say) leaves an existing file as it was.
Status write_whole_file(const std::string& path, const shell::InvokeBody& body) {
  PartFile part(path);
  if (auto s = part.open(); !s) return s;
  Status written = body.file ? part.copy_from(body.file->fd(), body.file->size())
                             : part.write(body.bytes.data(), body.bytes.size());
  if (!written) return written;
  return part.commit();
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
    case platform::DialogChoice::Kind::Cancelled: return std::optional<std::string>();
    case platform::DialogChoice::Kind::NotPath: return err("Picked location is not a filesystem path");
    case platform::DialogChoice::Kind::Path: break;
  }
  if (auto s = write_whole_file(choice.path, request.body); !s) return std::move(s).take_error();
  return std::optional<std::string>(utf8::to_valid_lossy(choice.path));
}

}  // namespace corvanta::desktop
