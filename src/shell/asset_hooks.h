#pragma once
// Hooks the shell hangs on the local asset server: the raw-body command endpoint and the gate that
// holds the first HTML page until the bridge script is installed in the browser.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/body_file.h"

namespace corvanta::shell {

struct RawRequest {
  std::string method;
  std::string path;  // e.g. "/__ipc/save_blob"
  std::map<std::string, std::string> headers;  // names lower-case
  std::string body;
  // The body as the server received it: streamed to an unlinked file, never held in memory.
  // When set, `body` is empty.
  std::shared_ptr<BodyFile> body_file;
};

struct RawResponse {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  // The body as the server received it: streamed to an unlinked file, never held in memory.
  // When set, `body` is empty.
  std::shared_ptr<BodyFile> body_file;
};

// Handles requests whose path begins with "/__ipc/". Runs on the server's connection thread and
// may block until the command has answered.
using RawHandler = std::function<RawResponse(RawRequest)>;
// Judges a "/__ipc/" request from its head alone (no body yet): a refusal, or nothing to accept
// the body.
using RawAdmission = std::function<std::optional<RawResponse>(const RawRequest& head)>;

// The largest raw body the endpoint accepts.
inline constexpr std::uint64_t kMaxRawBodyBytes = std::uint64_t(1) << 30;

struct AssetHooks {
  RawHandler ipc;
  RawAdmission ipc_admit;  // when absent, every head that reaches `ipc` is accepted
  std::function<void()> html_gate;  // may block; called before each HTML page is served
};

// Process-wide hooks; set by the shell before the window opens, read by the asset server.
AssetHooks& asset_hooks();

}  // namespace corvanta::shell
