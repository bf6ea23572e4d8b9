#pragma once
// Streaming download of an http(s) address into a file chosen in the Save dialog.
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "platform/dialogs.h"
#include "shell/app.h"
#include "common/user_agent.h"

namespace corvanta::desktop {

struct DownloadOptions {
  long connect_timeout_ms = 30000;
  std::string user_agent = kUserAgent;
  // Picks the target for the suggested name; the Save dialog when empty.
  std::function<platform::DialogChoice(const std::string& suggested_name)> choose;
};

// "Download failed (404 Not Found)"; "<unknown status code>" for a code without a phrase.
std::string status_failure_text(long code);

// Blocking. The body goes to a temporary file beside the target, renamed over it only once the
// whole body is on disk, so a failed download never destroys an existing file.
Result<std::optional<std::string>> download_with(shell::App& app, const std::string& url, const std::string& file_name,
                                                 const DownloadOptions& options);

}  // namespace corvanta::desktop
