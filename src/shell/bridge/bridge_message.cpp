/*
 * Turns the page's messages into typed values and builds the JavaScript expressions that carry
 * replies and events back. A payload is cut into element texts before any JSON is built, then
 * parse_one reads each text under the nesting limit and parse_bridge_value picks the variant by
 * `kind`. An invocation that cannot be run but has a usable id becomes a RejectedInvoke, so its
 * caller in the page still gets an answer. In the other direction, items of three elements are
 * appended to a string and delivery_expression wraps them in a call. A JSON writer per thread is
 * kept between calls.
 */
#include "shell/bridge/bridge_message.h"

#include "common/ascii.h"
#include "shell/bridge/bounded_json.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <cctype>
#include <optional>
#include <string_view>

namespace corvanta::shell::bridge {

namespace {
int int_field(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return 0;
  double v = it->get<double>();
  // Written as a negated comparison so that NaN is refused too. The range is checked before the
  // cast because converting a double that does not fit an int is undefined; 812.7 gives 812, while
  // -1 and 2000000 give 0.
  if (!(v >= 0) || v > 1e6) return 0;
  return static_cast<int>(v);
}
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool blank(std::string_view s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

// The elements of a top-level JSON array as texts, or the whole text when it is no array. Only
// strings and brackets are followed, without recursion, so any nesting is safe to split.
std::vector<std::string_view> split_batch(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i == text.size() || text[i] != '[') return {text};
  std::vector<std::string_view> out;
  // Depth counts from inside the outer array, so 0 means between its own elements and only commas
  // there separate messages.
  std::size_t start = ++i, depth = 0;
  bool in_string = false;
  auto push = [&](std::size_t end) {
    auto item = text.substr(start, end - start);
    // Blank elements are skipped: "[]" gives no texts and "[a,,b]" gives two.
    if (!blank(item)) out.push_back(item);
  };
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Steps over the escaped character, so \" does not end the string and a bracket or comma
      // later in it is not taken for structure.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) {
        push(i);
        return out;
      }
      --depth;
    } else if (c == ',' && depth == 0) {
      push(i);
      start = i + 1;
    }
  }
  // Reached when the input ends before the outer bracket closes; the last piece is still handed
  // on, and parse_one judges it like the others.
  push(text.size());
  return out;
}

// `v` holds the number only when this returns true; a failure can leave it half built.
bool is_hex4(std::string_view s, std::size_t at, unsigned& v) {
  if (at + 4 > s.size()) return false;
  v = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const char c = s[k];
    const int d = hex_digit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return true;
}

// The text with every "\uXXXX" escape of an unpaired surrogate replaced by U+FFFD; nullopt when
// there is none. JSON.stringify writes lone surrogates that way, and the JSON reader refuses them.
std::optional<std::string> without_lone_surrogates(std::string_view text) {
  std::string out;
  bool changed = false, in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      out += c;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out += c;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    unsigned v = 0, w = 0;
    if (text[i + 1] != 'u' || !is_hex4(text, i + 2, v) || v < 0xD800 || v > 0xDFFF) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    const bool paired = v < 0xDC00 && i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' &&
                        is_hex4(text, i + 8, w) && w >= 0xDC00 && w <= 0xDFFF;
    if (paired) {
      out.append(text.substr(i, 12));
      i += 11;
    } else {
      out += "\\ufffd";
      changed = true;
      i += 5;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

Json parse_bounded(std::string_view text, bool& too_deep) { return read_bounded_json(text, kMaxNesting, too_deep); }

// A missing or non-text `cmd` leaves the name empty instead of failing, as find gives end() even
// when the message is not an object.
std::string invalid_args(const Json& message, const std::string& why) {
  auto cmd = message.find("cmd");
  const std::string name = cmd != message.end() && cmd->is_string() ? cmd->get<std::string>() : std::string();
  return "invalid args for command " + name + ": " + why;
}

// A problem with the values is only noted in `refused` while reading goes on, because the id is
// needed to reject the right call. Where both problems occur, the depth message replaces the
// surrogate one.
Result<BridgeMessage> parse_one(std::string_view text) {
  bool too_deep = false;
  Json j = parse_bounded(text, too_deep);
  std::string refused;
  if (j.is_discarded()) {
    // Only a lone surrogate makes the page's own JSON unreadable; read the rest to answer the call.
    auto repaired = without_lone_surrogates(text);
    if (!repaired) return err("not JSON");
    j = parse_bounded(*repaired, too_deep);
    if (j.is_discarded()) return err("not JSON");
    refused = invalid_args(j, "a text holds a lone surrogate (not valid Unicode)");
  }
  if (too_deep) refused = invalid_args(j, "values nest deeper than " + std::to_string(kMaxNesting) + " levels");
  auto m = parse_bridge_value(std::move(j));
  // An error from parse_bridge_value wins over `refused`: without a valid id no call can be
  // rejected.
  if (!m || refused.empty()) return m;
  if (auto* inv = std::get_if<InvokeMessage>(&*m)) return BridgeMessage{RejectedInvoke{inv->id, refused}};
  if (auto* bad = std::get_if<RejectedInvoke>(&*m)) return BridgeMessage{RejectedInvoke{bad->id, refused}};
  // Kinds without an id, such as "resize", have no call to settle, so the refusal becomes a plain
  // error.
  return err(refused);
}

}  // namespace

Result<BridgeMessage> parse_bridge_message(std::string_view text) { return parse_one(text); }

std::vector<std::string_view> bridge_message_texts(std::string_view payload) { return split_batch(payload); }

std::vector<BridgeMessage> parse_bridge_messages(std::string_view payload) {
  std::vector<BridgeMessage> out;
  const auto items = split_batch(payload);
  out.reserve(items.size());
  for (auto item : items)
    if (auto m = parse_one(item)) out.push_back(std::move(*m));
  return out;
}

Result<BridgeMessage> parse_bridge_value(Json&& j) {
  if (j.is_discarded() || !j.is_object()) return err("not a JSON object");
  auto kind = j.find("kind");
  if (kind == j.end() || !kind->is_string()) return err("no message kind");
  const std::string k = *kind;
  if (k == "ready") return BridgeMessage{ReadyMessage{int_field(j, "width"), int_field(j, "height")}};
  if (k == "resize") return BridgeMessage{ResizeMessage{int_field(j, "width"), int_field(j, "height")}};
  if (k == "socket") return BridgeMessage{SocketMessage{}};
  if (k == "socket-lost") {
    auto after = j.find("after");
    // Negative and fractional numbers are refused here, before the conversion to an unsigned frame
    // number.
    if (after == j.end() || !after->is_number_unsigned()) return err("invalid frame number");
    return BridgeMessage{SocketLostMessage{after->get<std::uint64_t>()}};
  }
  if (k != "invoke") return err("unknown message kind " + k);

  InvokeMessage m;
  auto id = j.find("id");
  // Ids start at 1 because 0 marks an event in the items sent to the page.
  if (id == j.end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0) return err("invalid message id");
  m.id = id->get<std::int64_t>();
  auto cmd = j.find("cmd");
  // Any text is a name the shell answers (unknown ones with its refusal); anything else is refused
  // here, so the call still settles.
  if (cmd == j.end() || !cmd->is_string()) return BridgeMessage{RejectedInvoke{m.id, "invalid command name"}};
  m.command = *cmd;
  // Absent or null arguments leave the empty object that InvokeMessage starts with.
  if (auto a = j.find("args"); a != j.end() && !a->is_null()) m.args = std::move(*a);
  if (auto h = j.find("headers"); h != j.end() && h->is_object()) {
    for (auto& [name, value] : h->items()) {
      // Values that are not text are skipped. Names differing only in case share one entry, and
      // the one visited last stays.
      if (value.is_string()) m.headers[ascii_lower(name)] = value.get<std::string>();
    }
  }
  return BridgeMessage{std::move(m)};
}

namespace {
// The library's writer, made once per thread and pointed at the text to extend: making one per
// value (a locale lookup, a shared buffer) cost more than writing a short reply.
class AppendTo : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  // Not owned; it must point at a live string before each dump.
  std::string* out = nullptr;
  void write_character(char c) override { out->push_back(c); }
  void write_characters(const char* s, std::size_t n) override { out->append(s, n); }
};
struct ScriptWriter {
  // Must stay declared before `writer`, whose initializer uses it.
  std::shared_ptr<AppendTo> to = std::make_shared<AppendTo>();
  nlohmann::detail::serializer<Json> writer{to, ' ', Json::error_handler_t::replace};
};

void append_number(std::string& out, std::int64_t v) {
  // The longest 64-bit value, with its sign, takes 20 characters, so to_chars has room for any id.
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}
}  // namespace

void append_script_json(std::string& out, const Json& value) {
  thread_local ScriptWriter w;
  // Set on each call, since the pointer left from the last one may refer to a string that is gone.
  w.to->out = &out;
  w.writer.dump(value, false, false, 0);
}

std::string to_script_json(const Json& value) {
  std::string out;
  append_script_json(out, value);
  return out;
}

// Id 7, kind 1 and the value true append 7,1,true with no comma before or after; a caller joining
// several items adds the commas between them.
void append_reply_item(std::string& out, std::int64_t id, int kind, const Json& value) {
  append_number(out, id);
  out += ',';
  append_number(out, kind);
  out += ',';
  append_script_json(out, value);
}

std::string reply_item(std::int64_t id, int kind, const Json& value) {
  std::string out;
  append_reply_item(out, id, kind, value);
  return out;
}

std::string event_item(const std::string& event, const Json& payload) {
  std::string out = "0,";
  append_script_json(out, Json(event));
  out += ',';
  append_script_json(out, payload);
  return out;
}

Result<BytesInvoke> parse_bytes_invoke(std::string frame) {
  if (frame.size() < 4) return err("short frame");
  // The bytes go through unsigned char so that values from 0x80 up are not sign-extended. The
  // bytes 0, 0, 1, 0 give 256.
  std::size_t n = (std::size_t(static_cast<unsigned char>(frame[0])) << 24) |
                  (std::size_t(static_cast<unsigned char>(frame[1])) << 16) |
                  (std::size_t(static_cast<unsigned char>(frame[2])) << 8) | static_cast<unsigned char>(frame[3]);
  // Compared by subtraction, which cannot wrap because at least 4 bytes are present; adding 4 to
  // `n` could overflow where size_t has 32 bits.
  if (n > frame.size() - 4) return err("short frame");
  // Parsing without exceptions gives a discarded value for bad JSON, which the object test below
  // refuses along with an empty head.
  Json head = Json::parse(frame.substr(4, n), nullptr, false, true);
  if (!head.is_object()) return err("bad frame head");
  auto id = head.find("id");
  auto cmd = head.find("cmd");
  if (id == head.end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0 || cmd == head.end() || !cmd->is_string())
    return err("bad frame head");
  BytesInvoke out;
  out.id = id->get<std::int64_t>();
  out.command = cmd->get<std::string>();
  auto headers = head.find("headers");
  if (headers != head.end() && headers->is_object())
    for (auto& [k, v] : headers->items())
      if (v.is_string()) out.headers[ascii_lower(k)] = v.get<std::string>();
  // The frame's own buffer becomes the payload, which may be empty.
  frame.erase(0, 4 + n);
  out.bytes = std::move(frame);
  return out;
}

std::string delivery_expression(const std::string& reply_fn, std::string_view items) {
  std::string out;
  // The fixed text and the two quotes take 14 characters, so 16 spares a second allocation unless
  // the name needs escapes.
  out.reserve(reply_fn.size() + items.size() + 16);
  out += "window[";
  append_script_json(out, Json(reply_fn));
  out += "]([";
  out += items;
  out += "])";
  return out;
}

std::string reply_expression(const std::string& reply_fn, std::int64_t id, int kind, const Json& value) {
  // The view refers to a temporary string that lives until the full expression ends, after
  // delivery_expression has copied it.
  return delivery_expression(reply_fn, std::string_view(reply_item(id, kind, value)));
}

std::string event_expression(const std::string& reply_fn, const std::string& event, const Json& payload) {
  return delivery_expression(reply_fn, std::string_view(event_item(event, payload)));
}

bool may_invoke(const ExecutionContext& ctx, const std::string& target_id, const std::string& app_origin) {
  // Empty ids and origins are refused first, so an unset value cannot match a context that reports
  // an empty one.
  return ctx.is_default && !target_id.empty() && ctx.frame_id == target_id && !app_origin.empty() &&
         ctx.origin == app_origin;
}

std::string origin_of(const std::string& url) {
  auto sep = url.find("://");
  if (sep == std::string::npos || sep == 0) return {};
  std::string scheme = ascii_lower(url.substr(0, sep));
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  auto rest = url.substr(sep + 3);
  auto end = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, end);
  // The last '@' ends the user part, so whatever stands before it cannot pass for the host.
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.empty()) return {};
  return scheme + "://" + ascii_lower(authority);
}

}  // namespace corvanta::shell::bridge
