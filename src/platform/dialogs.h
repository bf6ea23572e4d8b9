#pragma once
// Native file and message dialogs. Every call blocks until the dialog closes and must be made on
// the main (GTK) thread; a nested main loop keeps the application responsive meanwhile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::platform {

struct DialogChoice {
  enum class Kind { Cancelled, Path, NotPath };
  Kind kind = Kind::Cancelled;
  std::string path;  // the file-system path (Path) or the location's URI (NotPath)
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct FileDialogOptions {
  std::string title;
  std::string file_name;  // suggested name (save)
  std::string directory;  // start folder; empty for the toolkit's default
  std::vector<FileFilter> filters;
  bool multiple = false;     // open: several files
  bool folders = false;      // open: pick folders instead of files
  std::uint64_t parent = 0;  // X11 window id to stay above; 0 for none
};

// Open: one choice per picked item (at least one unless cancelled); Cancelled alone otherwise.
std::vector<DialogChoice> open_file_dialog(const FileDialogOptions& options);
DialogChoice save_file_dialog(const FileDialogOptions& options);

enum class MessageKind { Info, Warning, Error };
struct MessageOptions {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  // Button labels; empty labels fall back to "OK" (and "Cancel" when two buttons are asked for).
  std::string ok_label;
  std::string cancel_label;
  bool with_cancel = false;
  std::uint64_t parent = 0;
};
// True when the user confirmed (OK/Yes), false otherwise.
bool message_dialog(const MessageOptions& options);

}  // namespace corvanta::platform
