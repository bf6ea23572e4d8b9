#pragma once
// The runtime authority: which command keys each window and page may invoke, and the URL scopes
// the HTTP bridge and the link opener apply to their arguments. Built once with the context.
#include <memory>
#include <string>

#include "common/result.h"
#include "config/profile.h"
#include "shell/ipc.h"

namespace corvanta::shell {

struct AccessRequest {
  std::string command;        // "get_app_info", "plugin:http|fetch"
  std::string window_label;   // "main"
  std::string webview_label;  // "main"
  std::string page_url;       // full URL of the calling page
  std::string app_origin;     // the app's own origin this run: "http://localhost:<port>"
};

class Authority {
 public:
  virtual ~Authority() = default;
  // The matching scopes (plus the service's global scope) when allowed; otherwise the error
  // "Command {} not allowed by ACL".
  virtual Result<CommandScope> check(const AccessRequest& request) const = 0;
};

std::shared_ptr<Authority> build_authority(const config::Profile& profile);

}  // namespace corvanta::shell
