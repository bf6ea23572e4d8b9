#pragma once
// What the page's bridge sends over the binding, and the expressions the host evaluates in the
// page to answer it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "shell/ipc.h"

namespace corvanta::shell::bridge {

struct InvokeMessage {
  std::int64_t id = 0;
  std::string command;
  Json args = Json::object();
  std::map<std::string, std::string> headers;  // names lower-cased
};
struct ReadyMessage {
  int width = 0, height = 0;
};
struct ResizeMessage {
  int width = 0, height = 0;
};
// The page sends over the command socket from here on (everything before came by the binding).
struct SocketMessage {};
// The page's socket closed: what the host sent over it after frame `after` may not have reached
// the page (a closing socket drops what arrives).
struct SocketLostMessage {
  std::uint64_t after = 0;
};
// An invocation that carries a valid id but cannot be run: it is answered with `error`.
struct RejectedInvoke {
  std::int64_t id = 0;
  std::string error;
};
using BridgeMessage =
    std::variant<InvokeMessage, ReadyMessage, ResizeMessage, RejectedInvoke, SocketMessage, SocketLostMessage>;

// Values from the page nest at most this deep; deeper ones are refused before they are built.
inline constexpr int kMaxNesting = 256;

// Parses one binding payload. Anything without a valid id is an error (the host drops it: there
// is nobody to answer); an invocation with a valid id always yields a message to answer.
Result<BridgeMessage> parse_bridge_message(std::string_view text);
Result<BridgeMessage> parse_bridge_value(Json&& message);  // takes the arguments out of it
// A payload is one message or an array of them (the page sends what it has ready in one call).
// Each element is read on its own, in order, so a bad one costs only itself.
std::vector<BridgeMessage> parse_bridge_messages(std::string_view payload);
// The texts of a payload's messages, in order, for a reader that handles each before it reads the
// next (what one call allocates is then free again for the next one).
std::vector<std::string_view> bridge_message_texts(std::string_view payload);

// JSON text safe to embed in a script (invalid UTF-8 replaced).
std::string to_script_json(const Json& value);
void append_script_json(std::string& out, const Json& value);

// A byte-payload invocation as the command socket carries it: a 4-byte big-endian length, that
// many bytes of JSON {id, cmd, headers}, then the payload. Fails on anything else.
struct BytesInvoke {
  std::int64_t id = 0;
  std::string command;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string bytes;
};
Result<BytesInvoke> parse_bytes_invoke(std::string frame);

// Items for the page: a reply (kind 0 reject, 1 JSON value, 2 Base64 bytes) and an event. Each is
// three array elements: id (0 for an event), kind or event name, value.
std::string reply_item(std::int64_t id, int kind, const Json& value);
void append_reply_item(std::string& out, std::int64_t id, int kind, const Json& value);
std::string event_item(const std::string& event, const Json& payload);
// One expression handing the page all `items` (joined by commas) in order.
std::string delivery_expression(const std::string& reply_fn, std::string_view items);
// Single-item forms of the above.
std::string reply_expression(const std::string& reply_fn, std::int64_t id, int kind, const Json& value);
std::string event_expression(const std::string& reply_fn, const std::string& event, const Json& payload);

// One execution context as the browser reports it.
struct ExecutionContext {
  int id = 0;
  std::string origin;
  std::string frame_id;
  bool is_default = false;
};

// Only the top frame's default context of the app's own origin may call the host. In a page
// target, the top frame's id is the target's id.
bool may_invoke(const ExecutionContext& ctx, const std::string& target_id, const std::string& app_origin);

// "scheme://host[:port]" of an absolute URL, lower-cased scheme and host; empty when not one.
std::string origin_of(const std::string& url);

}  // namespace corvanta::shell::bridge
