#pragma once
// Hands addresses and files to the desktop's default applications.
#include <string>

#include "common/result.h"

namespace corvanta::platform {

// Opens `uri` with the default handler of its scheme (or of the file's type). Never through a shell.
Status open_uri(const std::string& uri);

// Shows the file in the file manager, selected where the file manager supports it; otherwise
// opens its folder.
Status reveal_in_folder(const std::string& path);

}  // namespace corvanta::platform
