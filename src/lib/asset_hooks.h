#pragma once
// Hooks the shell hangs on the local asset server: the raw-body command endpoint and the gate that
// holds the first HTML page until the bridge script is installed in the browser.
#include <functional>
#include <map>
#include <string>

namespace corvanta::lib {

struct RawRequest {
  std::string method;
  std::string path;  // e.g. "/__ipc/save_blob"
  std::map<std::string, std::string> headers;  // names lower-case
  std::string body;
};

struct RawResponse {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
};

// Handles requests whose path begins with "/__ipc/". Runs on the server's connection thread and
// may block until the command has answered.
using RawHandler = std::function<RawResponse(RawRequest)>;

struct AssetHooks {
  RawHandler ipc;
  std::function<void()> html_gate;  // may block; called before each HTML page is served
};

// Process-wide hooks; set by the shell before the window opens, read by the asset server.
AssetHooks& asset_hooks();

}  // namespace corvanta::lib
