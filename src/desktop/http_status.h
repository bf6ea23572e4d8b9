#pragma once
// Standard reason phrases of HTTP status codes.
namespace corvanta::desktop {

// nullptr for a code without a registered phrase (306, 419, 499, 509, 599, ...).
const char* reason_phrase(long code);

}  // namespace corvanta::desktop
