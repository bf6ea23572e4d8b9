#include "shell/bridge/bridge_message.h"

#include <algorithm>
#include <cctype>

namespace corvanta::shell::bridge {

namespace {
int int_field(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return 0;
  double v = it->get<double>();
  if (!(v >= 0) || v > 1e6) return 0;
  return static_cast<int>(v);
}
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

Result<BridgeMessage> parse_bridge_message(const std::string& payload) {
  return parse_bridge_value(Json::parse(payload, nullptr, false));
}

std::vector<BridgeMessage> parse_bridge_messages(const std::string& payload) {
  Json j = Json::parse(payload, nullptr, false);
  std::vector<BridgeMessage> out;
  if (j.is_array()) {
    for (auto& item : j)
      if (auto m = parse_bridge_value(item)) out.push_back(std::move(*m));
  } else if (auto m = parse_bridge_value(j)) {
    out.push_back(std::move(*m));
  }
  return out;
}

Result<BridgeMessage> parse_bridge_value(const Json& j) {
  if (j.is_discarded() || !j.is_object()) return err("not a JSON object");
  auto kind = j.find("kind");
  if (kind == j.end() || !kind->is_string()) return err("no message kind");
  const std::string k = *kind;
  if (k == "ready") return BridgeMessage{ReadyMessage{int_field(j, "width"), int_field(j, "height")}};
  if (k == "resize") return BridgeMessage{ResizeMessage{int_field(j, "width"), int_field(j, "height")}};
  if (k != "invoke") return err("unknown message kind " + k);

  InvokeMessage m;
  auto id = j.find("id");
  if (id == j.end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0) return err("invalid message id");
  m.id = id->get<std::int64_t>();
  auto cmd = j.find("cmd");
  if (cmd == j.end() || !cmd->is_string() || cmd->get<std::string>().empty()) return err("invalid command name");
  m.command = *cmd;
  if (auto a = j.find("args"); a != j.end() && !a->is_null()) m.args = *a;
  if (auto h = j.find("headers"); h != j.end() && h->is_object()) {
    for (auto& [name, value] : h->items()) {
      if (value.is_string()) m.headers[lower(name)] = value.get<std::string>();
    }
  }
  return BridgeMessage{std::move(m)};
}

std::string to_script_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string reply_item(std::int64_t id, int kind, const Json& value) {
  return std::to_string(id) + "," + std::to_string(kind) + "," + to_script_json(value);
}

std::string event_item(const std::string& event, const Json& payload) {
  return "0," + to_script_json(event) + "," + to_script_json(payload);
}

std::string delivery_expression(const std::string& reply_fn, const std::vector<std::string>& items) {
  size_t size = reply_fn.size() + 16;
  for (auto& i : items) size += i.size() + 1;
  std::string out;
  out.reserve(size);
  out += "window[";
  out += to_script_json(reply_fn);
  out += "]([";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i];
  }
  out += "])";
  return out;
}

std::string reply_expression(const std::string& reply_fn, std::int64_t id, int kind, const Json& value) {
  return delivery_expression(reply_fn, {reply_item(id, kind, value)});
}

std::string event_expression(const std::string& reply_fn, const std::string& event, const Json& payload) {
  return delivery_expression(reply_fn, {event_item(event, payload)});
}

bool may_invoke(const ExecutionContext& ctx, const std::string& target_id, const std::string& app_origin) {
  return ctx.is_default && !target_id.empty() && ctx.frame_id == target_id && !app_origin.empty() &&
         ctx.origin == app_origin;
}

std::string origin_of(const std::string& url) {
  auto sep = url.find("://");
  if (sep == std::string::npos || sep == 0) return {};
  std::string scheme = lower(url.substr(0, sep));
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  auto rest = url.substr(sep + 3);
  auto end = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.empty()) return {};
  return scheme + "://" + lower(authority);
}

}  // namespace corvanta::shell::bridge
