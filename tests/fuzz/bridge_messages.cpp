// What the page hands the binding: one message or a batch of them. Every parsed invocation has a
// positive id (an empty command is parsed so the permission check can refuse it), and its answer
// can be written back into the page.
#include "fuzz_check.h"
#include "shell/bridge/bounded_json.h"
#include "shell/bridge/bridge_message.h"

using namespace corvanta::shell::bridge;

FUZZ_ENTRY {
  std::string payload(fuzz_text(data, size));
  // Below the depth limit the bridge's reader builds what the library's own reader builds.
  bool deep = false;
  const corvanta::shell::Json mine = read_bounded_json(payload, kMaxNesting, deep);
  if (!deep) {
    const auto theirs = corvanta::shell::Json::parse(payload, nullptr, false);
    FUZZ_CHECK(mine.is_discarded() == theirs.is_discarded());
    if (!theirs.is_discarded()) FUZZ_CHECK(mine.dump() == theirs.dump());
  }
  (void)parse_bridge_message(payload);
  std::string items;
  for (auto& m : parse_bridge_messages(payload)) {
    if (auto* inv = std::get_if<InvokeMessage>(&m)) {
      FUZZ_CHECK(inv->id > 0);
      for (auto& [name, value] : inv->headers)
        for (char c : name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
      items += (items.empty() ? "" : ",") + reply_item(inv->id, 1, inv->args);
      items += "," + event_item(inv->command, inv->args);
    }
  }
  (void)delivery_expression("__reply", items);
  (void)origin_of(payload);
  return 0;
}
