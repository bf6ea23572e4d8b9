#pragma once
// Progress of "plugin:updater|download" and "plugin:updater|download_and_install".
//
// The page passes an event name of its own choosing as the string argument `onEvent`, e.g.
//   invoke("plugin:updater|download_and_install", { rid, onEvent: "updater-progress-<n>" })
// and listens to that name before invoking. The host emits, in this order:
//   { "event": "Started",  "data": { "contentLength": <bytes, 0 when unknown> } }
//   { "event": "Progress", "data": { "chunkLength": <bytes> } }   (repeated; they add up to the
//                                                                   package's size)
//   { "event": "Finished" }                                        (download complete)
// and then answers the command (null on success, the error text otherwise).
// `onEvent` must be 1 to 128 characters of letters, digits, '-', '/', ':' or '_'.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace corvanta::shell::updater {

inline nlohmann::ordered_json started_event(std::uint64_t content_length) {
  return {{"event", "Started"}, {"data", {{"contentLength", content_length}}}};
}
inline nlohmann::ordered_json progress_event(std::uint64_t chunk_length) {
  return {{"event", "Progress"}, {"data", {{"chunkLength", chunk_length}}}};
}
inline nlohmann::ordered_json finished_event() { return {{"event", "Finished"}}; }

// Whether `name` is acceptable as a progress event name.
inline bool valid_event_name(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace corvanta::shell::updater
