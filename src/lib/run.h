#pragma once

namespace corvanta {

// The host's whole start-up; returns the process exit code once the application has finished.
int run(int argc, char** argv);

}  // namespace corvanta
