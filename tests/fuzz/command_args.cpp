// Command arguments as the page sends them: any JSON body, read with every extractor under a few
// keys. Only values or the argument error texts come back.
#include "fuzz_check.h"
#include "lib/command_args.h"

FUZZ_ENTRY {
  corvanta::shell::Invoke invoke;
  invoke.command = size % 2 ? "start-camera" : "save_blob";
  invoke.body.json = corvanta::shell::Json::parse(fuzz_text(data, size), nullptr, false);
  if (invoke.body.json.is_discarded()) {
    // A payload that is not JSON travels as raw bytes.
    invoke.body = {};
    invoke.body.raw = true;
    invoke.body.bytes.assign(fuzz_text(data, size));
  }
  for (const char* key : {"name", "deviceId", "width", "offset", ""}) {
    auto s = corvanta::lib::arg_string(invoke, key);
    if (!s) FUZZ_CHECK(s.error().rfind("invalid args `", 0) == 0);
    auto u = corvanta::lib::arg_u32(invoke, key);
    if (!u) FUZZ_CHECK(u.error().rfind("invalid args `", 0) == 0);
    auto z = corvanta::lib::arg_usize(invoke, key);
    if (!z) FUZZ_CHECK(z.error().rfind("invalid args `", 0) == 0);
    auto o = corvanta::lib::arg_optional_u64(invoke, key);
    if (!o) FUZZ_CHECK(o.error().rfind("invalid args `", 0) == 0);
  }
  return 0;
}
