/*
 * Hashes a byte string in one call by feeding it to a GLib checksum and returning the binary
 * digest, not hex text.
 */
#include "common/digest.h"

#include <glib.h>

#include <algorithm>

namespace corvanta {

std::string digest(DigestKind kind, std::string_view data) {
  GChecksum* sum = g_checksum_new(kind == DigestKind::Sha1 ? G_CHECKSUM_SHA1 : G_CHECKSUM_SHA384);
  // g_checksum_update takes a signed length: feed very large inputs in pieces.
  constexpr std::size_t kPiece = std::size_t(1) << 30;
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, data.size() - at);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(data.data() + at), static_cast<gssize>(n));
  }
  guint8 out[64];
  // On input the room in out; afterwards the digest's length, 20 bytes for SHA-1 and 48 for
  // SHA-384.
  gsize len = sizeof out;
  g_checksum_get_digest(sum, out, &len);
  g_checksum_free(sum);
  return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace corvanta
