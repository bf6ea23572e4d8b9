#pragma once
// Desktop notifications. Fire-and-forget: the request is handed to the notification server and
// nothing waits for it or learns whether it was shown.
#include <string>

namespace corvanta::platform {

struct DesktopNotification {
  std::string title;
  std::string body;
  std::string icon;  // icon name or file path; empty for none
};

void send_notification(const DesktopNotification& n);

}  // namespace corvanta::platform
