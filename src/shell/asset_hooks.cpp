/*
 * Keeps a single hook set and hands it out by reference.
 */
#include "shell/asset_hooks.h"

namespace corvanta::shell {

AssetHooks& asset_hooks() {
  // Built once, on first call, even with racing threads; later field access is unlocked.
  static AssetHooks hooks;
  return hooks;
}

}  // namespace corvanta::shell
