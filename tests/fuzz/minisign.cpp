// Signature and public-key files as the update feed and the profile deliver them (the text or its
// Base64). Whatever is accepted has the sizes verification relies on.
#include "fuzz_check.h"
#include "shell/updater/minisign.h"

using namespace corvanta::shell::updater;

FUZZ_ENTRY {
  std::string text(fuzz_text(data, size));
  if (auto key = parse_public_key(text)) FUZZ_CHECK(key->key_id.size() == 8 && key->public_key.size() == 32);
  if (auto sig = parse_signature(text))
    FUZZ_CHECK(sig->key_id.size() == 8 && sig->signature.size() == 64 && sig->global_signature.size() == 64);
  return 0;
}
