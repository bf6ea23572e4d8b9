#pragma once
// Suggested file names for the Save dialog.
#include <map>
#include <string>
#include <string_view>

namespace corvanta::desktop {

// From the "x-file-name" request header (percent-encoded, "+" for space); "download" when the
// header is absent, holds bytes other than TAB and visible ASCII, or decodes to blank text. The
// decoded name is cleaned as download_file_name cleans a download's.
std::string suggested_file_name(const std::map<std::string, std::string>& headers);

// The text after the last '/' or '\\' (the whole text when it has neither).
std::string_view split_last_path_segment(std::string_view text);

// For downloads: the last path segment, trimmed, without control and bidirectional-formatting
// characters; "download" when nothing is left.
std::string download_file_name(std::string_view file_name);

}  // namespace corvanta::desktop
