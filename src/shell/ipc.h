#pragma once
// One command invocation from the page, as the bridge hands it to the access check and then to a
// service or the command dispatcher.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/body_file.h"

namespace corvanta::shell {

using Json = nlohmann::ordered_json;

// The body is either a JSON object of named arguments or a raw byte payload (save_blob).
struct InvokeBody {
  bool raw = false;
  Json json = Json::object();
  std::string bytes;  // raw payload when `raw`
  // A raw payload the server kept on disk (read it from offset 0); `bytes` is then empty.
  std::shared_ptr<const BodyFile> file;
};

// Allow/deny values of the scopes that matched the caller, plus the service's global scope.
// Every value is an object {"url": pattern}.
struct CommandScope {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct Invoke {
  std::string command;  // "greet", "start-camera", "plugin:http|fetch"
  InvokeBody body;
  std::map<std::string, std::string> headers;  // names lower-case
  std::string window_label = "main";
  std::string webview_label = "main";
  std::string page_url;  // the calling page's URL (origin checked by the access check)
  CommandScope scope;    // filled in by the access check
};

// Receives exactly one answer for an invocation. Implemented by the bridge transport; safe to call
// from any thread.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void resolve(Json value) = 0;
  // Raw bytes answer (fetch_read_body); arrives in the page as a Uint8Array / ArrayBuffer.
  virtual void resolve_bytes(std::string bytes) = 0;
  virtual void reject(Json error) = 0;
};

// Copyable handle to a ReplySink; the first answer wins, later ones are dropped.
class Responder {
 public:
  Responder() = default;
  explicit Responder(std::shared_ptr<ReplySink> sink);
  void resolve(Json value) const;
  void resolve_bytes(std::string bytes) const;
  void reject(Json error) const;
  void reject_text(const std::string& text) const { reject(Json(text)); }
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> s_;
};

// A sink that records the answer; handy for tests and for in-process callers.
class RecordingSink : public ReplySink {
 public:
  void resolve(Json value) override;
  void resolve_bytes(std::string bytes) override;
  void reject(Json error) override;
  // Blocks until an answer arrived.
  struct Answer {
    bool ok = false;
    bool bytes = false;
    Json value;
    std::string raw;
  };
  Answer wait();
  bool has_answer();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_ = make_impl();
  static std::shared_ptr<Impl> make_impl();
};

}  // namespace corvanta::shell
