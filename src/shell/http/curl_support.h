#pragma once
// What every libcurl user in the host shares: one-time initialisation, a connection cache shared
// across threads, reason phrases and redirect resolution.
#include <string>

#include "common/result.h"

typedef void CURL;
typedef void CURLSH;

namespace corvanta::shell::http {

// Initialises libcurl once per process.
void ensure_curl();
// A share handle (DNS, connections, TLS sessions) safe to use from any thread.
CURLSH* shared_connections();

// The standard reason phrase of `status`, or `fallback` for codes without one.
std::string reason_phrase(int status, const std::string& fallback);

// Resolves a Location header against the URL that answered with it.
Result<std::string> resolve_location(const std::string& base, const std::string& location);

}  // namespace corvanta::shell::http
