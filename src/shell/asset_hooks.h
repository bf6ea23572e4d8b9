#pragma once
// Hooks the shell hangs on the local asset server: the raw-body command endpoint and the gate that
// holds the first HTML page until the bridge script is installed in the browser.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/body_file.h"

namespace corvanta::shell {

struct RawRequest {
  std::string method;
  std::string path;                            // e.g. "/__ipc/save_blob"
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

// A response body the server sends on as it comes, for GET "/__ipc/body/<token>": the page
// reads a large answer of the HTTP bridge as one loopback response instead of in command replies.
struct BodyPiece {
  std::string bytes;
  bool end = false;     // nothing follows (`bytes` may still hold the last piece)
  bool failed = false;  // the body broke off: the response is cut short so the reader sees an error
};
struct StreamedBody {
  std::optional<std::uint64_t> length;  // sent as Content-Length when known, else chunked
  // Waits for the next piece. Called on a worker thread, one call at a time.
  std::function<BodyPiece()> next;
  // The reader went away or the server is stopping: a waiting next() returns, the body stops.
  std::function<void()> cancel;
};
// The body a head names, or nothing (answered 404). Judged from the head alone.
using BodyHandler = std::function<std::optional<StreamedBody>(const RawRequest& head)>;
inline constexpr const char* kBodyPathPrefix = "/__ipc/body/";

// The largest raw body the endpoint accepts.
inline constexpr std::uint64_t kMaxRawBodyBytes = std::uint64_t(1) << 30;

// The command socket at "/__ipc/socket": a WebSocket opened from the app's own origin that proves
// itself with the run's secret as its first message. One connection at a time.
class SocketLink {
 public:
  virtual ~SocketLink() = default;
  // Sends one message; false once the connection is gone. Thread-safe.
  virtual bool send(bool binary, std::string_view payload) = 0;
  // Ends the connection (the `closed` hook follows). Thread-safe.
  virtual void close() = 0;
  // Bytes given to send() that the connection has not taken yet. Thread-safe.
  virtual std::size_t backlog() = 0;
  // With SocketHooks::own_loop: the descriptor to watch for input, and the call that reads what
  // arrived and gives each whole message to `each`, in order, on the caller's thread. read()
  // returns false once the connection is ending (the `closed` hook follows).
  virtual int descriptor() const = 0;
  virtual bool read(const std::function<void(bool binary, std::string payload)>& each) = 0;
};

struct SocketHooks {
  std::string origin;  // the only Origin header accepted
  std::string secret;  // the first message must be exactly this; empty: no socket is served
  // All three run on the server's thread, in the order things happened on the connection.
  std::function<void(std::shared_ptr<SocketLink>)> opened;  // after the secret
  std::function<void(bool binary, std::string payload)> message;
  std::function<void()> closed;  // only after `opened`
  // The messages after the secret are read by the opener on its own loop (SocketLink::read), not
  // by the server's thread and `message`: one thread hand-over less for every call.
  bool own_loop = false;
};

// The largest message the command socket takes.
inline constexpr std::uint64_t kMaxSocketMessageBytes = std::uint64_t(64) << 20;

struct AssetHooks {
  RawHandler ipc;
  RawAdmission ipc_admit;           // when absent, every head that reaches `ipc` is accepted
  BodyHandler body;                 // GET kBodyPathPrefix...; when absent, 404
  std::function<void()> html_gate;  // may block; called before each HTML page is served
  SocketHooks socket;
};

// Process-wide hooks; set by the shell before the window opens, read by the asset server.
AssetHooks& asset_hooks();

}  // namespace corvanta::shell
