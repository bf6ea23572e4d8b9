// URL-scheme registration for the current user through the XDG desktop-entry and MIME-default
// files, as desktop environments and xdg-open read them.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/ascii.h"
#include "platform/scheme_registration.h"

namespace corvanta::platform {

namespace {

// The variable counts only when it holds an absolute path; an empty or relative value falls
// through to HOME. With HOME=/home/u and no variable set, ".local/share" gives
// /home/u/.local/share.
std::string xdg_dir(const char* var, const char* fallback_under_home) {
  if (const char* v = std::getenv(var); v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/") + "/" + fallback_under_home;
}

// Replaces the file in one step so a crash never leaves it half written.
Status write_file_atomically(const std::string& target, const std::string& content) {
  std::error_code ec;
  // A linked file (dotfile managers) is updated where it really lives.
  std::string path = target;
  if (std::filesystem::is_symlink(target, ec)) {
    auto real = std::filesystem::canonical(target, ec);
    // When the link cannot be resolved, for example because its target is gone, path stays the
    // link itself and the rename below replaces it.
    if (!ec) path = real.string();
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) return err("failed to create the folder of " + path + ": " + ec.message());
  // The temporary file sits in the target's own folder because rename cannot cross filesystems;
  // the process id keeps two running instances off each other's file.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing first makes a failed disk write show up in the stream state tested below, which
    // also catches a failed open.
    out.flush();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return err("failed to write " + path);
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // A separate error code keeps the rename's reason in ec for the message.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return err("failed to write " + path + ": " + ec.message());
  }
  return {};
}

}  // namespace

// Escapes byte by byte for both layers of the desktop-entry format: /opt/a$b becomes "/opt/a\\$b"
// %u, and a control character anywhere yields an empty string.
std::string exec_line(const std::string& executable) {
  std::string quoted = "\"";
  for (char c : executable) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
    switch (c) {
      // Inside the quoted argument these four take a backslash; the value's own escaping then
      // doubles every backslash.
      case '"': quoted += "\\\\\""; break;
      case '`': quoted += "\\\\`"; break;
      case '$': quoted += "\\\\$"; break;
      // One backslash becomes four: quoting makes it two, and the value's own escaping doubles
      // those.
      case '\\': quoted += "\\\\\\\\"; break;
      // A single percent sign would start a field code such as the %u added at the end.
      case '%': quoted += "%%"; break;
      default: quoted += c;
    }
  }
  return quoted + "\" %u";
}

std::string desktop_entry_text(const SchemeRegistration& reg) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + reg.app_name + "\nExec=" + exec_line(reg.executable) +
                     "\nTerminal=false\nNoDisplay=true\nMimeType=x-scheme-handler/" + reg.scheme + ";\n";
  if (!reg.icon.empty()) text += "Icon=" + reg.icon + "\n";
  return text;
}

// Works line by line and copies what it does not change. The first matching key in the section is
// replaced where it stands, later duplicates are dropped, and a missing key is added when the
// section ends.
std::string mimeapps_with_default(const std::string& existing, const std::string& mime, const std::string& desktop_file) {
  std::vector<std::string> lines;
  {
    std::istringstream in(existing);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::string entry = mime + "=" + desktop_file;
  std::vector<std::string> out;
  bool in_defaults = false, seen_section = false, written = false;
  auto close_section = [&] {
    if (in_defaults && !written) {
      // Insert after the section's last non-blank line.
      auto pos = out.end();
      while (pos != out.begin() && trim(*(pos - 1), " \t\r").empty()) --pos;
      // The section header is itself a non-blank line, so even an empty section gets the entry
      // below its header, ahead of blank lines that separate it from the next section.
      out.insert(pos, entry);
      written = true;
    }
  };
  for (const auto& line : lines) {
    std::string t(trim(line, " \t\r"));
    if (!t.empty() && t.front() == '[') {
      close_section();
      in_defaults = t == "[Default Applications]";
      seen_section = seen_section || in_defaults;
      out.push_back(line);
      continue;
    }
    if (in_defaults) {
      auto eq = t.find('=');
      if (eq != std::string::npos && trim(std::string_view(t).substr(0, eq), " \t\r") == mime) {
        if (!written) out.push_back(entry);
        written = true;
        continue;
      }
    }
    out.push_back(line);
  }
  // The section may run to the end of the file, where no following header has closed it.
  close_section();
  if (!seen_section) {
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!out.empty() && !trim(out.back(), " \t\r").empty()) out.push_back("");
    out.push_back("[Default Applications]");
    out.push_back(entry);
  }
  std::string text;
  for (const auto& l : out) text += l + "\n";
  return text;
}

Status register_url_scheme(const SchemeRegistration& reg) {
  // Checked before anything is written, since desktop_entry_text would otherwise put an empty Exec
  // value in the file.
  if (exec_line(reg.executable).empty())
    return err("the program path cannot be written to a desktop entry: " + reg.executable);
  const std::string apps = xdg_dir("XDG_DATA_HOME", ".local/share") + "/applications/" + reg.desktop_file;
  // The desktop entry goes first, so mimeapps.list is not pointed at an entry that failed to be
  // written.
  if (auto s = write_file_atomically(apps, desktop_entry_text(reg)); !s) return s;

  const std::string mimeapps = xdg_dir("XDG_CONFIG_HOME", ".config") + "/mimeapps.list";
  std::string existing;
  {
    std::ifstream in(mimeapps, std::ios::binary);
    if (in) {
      std::ostringstream buf;
      buf << in.rdbuf();
      existing = buf.str();
    }
  }
  return write_file_atomically(mimeapps,
                               mimeapps_with_default(existing, "x-scheme-handler/" + reg.scheme, reg.desktop_file));
}

}  // namespace corvanta::platform
