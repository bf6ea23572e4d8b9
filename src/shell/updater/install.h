#pragma once
// Replaces the installed executable with a verified package: written beside it, flushed to disk,
// then renamed over it, so a crash leaves either the old or the new program, never half of one.
#include <string>

#include "common/result.h"

namespace corvanta::shell::updater {

Status install_executable(const std::string& package_path, const std::string& executable_path);

}  // namespace corvanta::shell::updater
