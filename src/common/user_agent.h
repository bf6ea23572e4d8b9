#pragma once
// The agent the host sends on its own requests and on page requests that name none, so the service
// can tell the desktop app from a browser.

namespace corvanta {

inline constexpr const char* kUserAgent = "corvanta/" CORVANTA_VERSION;

}  // namespace corvanta
