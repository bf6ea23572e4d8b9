#pragma once
// Content type of a served file: SVG by its name; otherwise by the file's leading bytes when they
// name a known format, else by the name's extension, else "application/octet-stream".
#include <string>
#include <string_view>

namespace corvanta::lib {

std::string content_type(std::string_view requested_path, std::string_view bytes);

// The two halves, exposed for tests.
std::string_view sniff_content_type(std::string_view bytes);     // "" when unknown
std::string_view extension_content_type(std::string_view path);  // "" when unknown

}  // namespace corvanta::lib
