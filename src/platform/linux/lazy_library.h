#pragma once
// Libraries the host opens on first use instead of linking them: the stand-in definitions of their
// functions (pulse_loader.cpp, curl_loader.cpp) find the real ones through here.
#include <dlfcn.h>

#include <cstdlib>

namespace corvanta::platform::lazy {

// The library's function `name`; null when the library could not be opened.
template <typename F>
F symbol(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// For calls that take a handle made by the library: it is loaded, so a missing function means a
// broken installation.
template <typename F>
F required(F f) {
  if (!f) std::abort();
  return f;
}

}  // namespace corvanta::platform::lazy

// Inside a stand-in for the library function `name`: `forward`, the real one from the library
// `library()` opens (null without it), looked up once.
#define CORVANTA_FORWARD(library, name) \
  static const auto forward = corvanta::platform::lazy::symbol<decltype(&::name)>(library(), #name)
