/*
 * Keeps one hooks object, built on first call, for all callers.
 */
#include "lib/asset_hooks.h"

namespace corvanta::lib {

AssetHooks& asset_hooks() {
  static AssetHooks hooks;
  return hooks;
}

}  // namespace corvanta::lib
