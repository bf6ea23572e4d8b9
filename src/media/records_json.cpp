/*
 * Serialises the media records through the ordered JSON type, whose conversions are the header's
 * templates.
 */
#include "media/records_json.h"

namespace corvanta::media {

std::string to_json_text(const std::vector<CaptureDeviceInfo>& list) { return nlohmann::ordered_json(list).dump(); }

std::string to_json_text(const MicrophoneFormat& format) { return nlohmann::ordered_json(format).dump(); }

}  // namespace corvanta::media
