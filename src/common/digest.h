#pragma once
// SHA digests over GLib, which the host and the browser have loaded anyway: hashing at start-up
// (migration checksums, the command socket's handshake) then maps no crypto library.
#include <string>
#include <string_view>

namespace corvanta {

enum class DigestKind { Sha1, Sha384 };

// The raw digest bytes.
std::string digest(DigestKind kind, std::string_view data);

}  // namespace corvanta
