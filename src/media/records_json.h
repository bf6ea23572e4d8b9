#pragma once
// JSON form of the media records: keys exactly as the interface reads them, in a fixed order.
// With nlohmann::ordered_json the order is kept; compact text comes from dump().
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/states.h"

namespace corvanta::media {

template <class J>
void to_json(J& j, const CaptureDeviceInfo& d) {
  j = J::object();
  j["id"] = d.id;
  j["name"] = d.name;
  j["isDefault"] = d.is_default;
}

template <class J>
void to_json(J& j, const MicrophoneFormat& f) {
  j = J::object();
  j["sample_rate"] = f.sample_rate;
  j["channels"] = f.channels;
}

// Compact JSON text with the keys in their fixed order.
std::string to_json_text(const std::vector<CaptureDeviceInfo>& list);
std::string to_json_text(const MicrophoneFormat& format);

}  // namespace corvanta::media
