#pragma once
// The "event" built-in service: the page's listen/unlisten and its own emits.
#include "shell/service.h"

namespace corvanta::shell {

ServicePtr make_event_service();

// Event names may hold letters, digits, '-', '/', ':' and '_' only, and must not be empty.
bool valid_event_name(const std::string& name);

}  // namespace corvanta::shell
