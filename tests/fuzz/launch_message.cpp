// The body a second launch sends the running instance. Decoding refuses what it cannot read, and
// what it accepts encodes back to the same bytes.
#include "fuzz_check.h"
#include "platform/instance_guard.h"

FUZZ_ENTRY {
  std::string bytes(fuzz_text(data, size));
  auto req = corvanta::platform::decode_launch(bytes);
  if (req) FUZZ_CHECK(corvanta::platform::encode_launch(*req) == bytes);
  return 0;
}
