#pragma once
// Reads the page's JSON into a value without building anything nested deeper than a limit.
#include <string_view>

#include "shell/ipc.h"

namespace corvanta::shell::bridge {

// The value of `text`, or a discarded value when it is not JSON. Arrays and objects that open at
// `max_depth` or deeper are left out (with their key, in an object) and `too_deep` tells so.
// Members of an object keep their order; a repeated key keeps its first place and its last value.
Json read_bounded_json(std::string_view text, int max_depth, bool& too_deep);

}  // namespace corvanta::shell::bridge
