#pragma once
// Registration of a URL scheme for the current user so the desktop hands "<scheme>://..." links
// to this executable.
#include <string>

#include "common/result.h"

namespace corvanta::platform {

struct SchemeRegistration {
  std::string scheme;        // "corvanta"
  std::string desktop_file;  // "corvanta.desktop"
  std::string app_name;      // "Corvanta"
  std::string executable;    // absolute path of the program
  std::string icon;          // icon path or theme name; empty for none
};

// Writes the desktop entry under $XDG_DATA_HOME/applications and makes it the default handler of
// x-scheme-handler/<scheme> in $XDG_CONFIG_HOME/mimeapps.list (other lines kept). Rewritten at
// every start, so a moved executable is found again.
Status register_url_scheme(const SchemeRegistration& reg);

// Pieces exposed for tests.
std::string desktop_entry_text(const SchemeRegistration& reg);
// `existing` is the current mimeapps.list (may be empty); returns the new content.
std::string mimeapps_with_default(const std::string& existing, const std::string& mime, const std::string& desktop_file);
// The value of an Exec key that runs `executable` with one URL argument; nullopt-like empty
// string when the path cannot be written into a desktop entry (line breaks).
std::string exec_line(const std::string& executable);

}  // namespace corvanta::platform
