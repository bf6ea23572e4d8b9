// The PulseAudio client library, and the sound codecs it brings with it, is loaded on the first
// use of the microphone rather than when the program starts: start-up and the idle host then pay
// for none of it. These definitions stand in for the library's functions the audio backend calls
// and forward to the library once it is loaded.
#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include "platform/linux/lazy_library.h"

namespace {

// The first call opens the library and later calls return the same handle, also when several
// threads arrive together. A failure is kept too: after one null, the library stays absent until
// the process restarts. The handle is never closed, so the function pointers cached below stay
// valid.
void* pulse_library() {
  // RTLD_NOW resolves the library's functions while it opens, so a broken dependency gives null
  // here instead of failing in a later call. Looking names up through this handle finds the
  // library's own functions, not the definitions of the same name below.
  static void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// F is the function's pointer type. The result is never null: a missing library or function ends
// the process, so callers forward without a check.
template <typename F>
F pulse_symbol(const char* name) {
  // Every call but pa_threaded_mainloop_new follows a main loop that call made.
  return corvanta::platform::lazy::required(corvanta::platform::lazy::symbol<F>(pulse_library(), name));
}

}  // namespace

#define CORVANTA_PULSE(ret, name, params, args)                         \
  extern "C" ret name params {                                          \
    static const auto forward = pulse_symbol<decltype(&::name)>(#name); \
    return forward args;                                                \
  }

// Without the library there is no main loop: the backend reports that it cannot connect.
extern "C" pa_threaded_mainloop* pa_threaded_mainloop_new(void) {
  // Must come before pulse_symbol, which would abort without the library.
  if (!pulse_library()) return nullptr;
  static const auto forward = pulse_symbol<decltype(&::pa_threaded_mainloop_new)>("pa_threaded_mainloop_new");
  return forward();
}

// args must repeat the names in params in the same order. pa_sample_spec_valid, pa_strerror and
// pa_usec_to_bytes take no handle from the library but still abort without it, so they too may be
// called only after a main loop was made.
CORVANTA_PULSE(int, pa_context_connect,
               (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
               (c, server, flags, api))
CORVANTA_PULSE(void, pa_context_disconnect, (pa_context * c), (c))
CORVANTA_PULSE(int, pa_context_errno, (const pa_context* c), (c))
CORVANTA_PULSE(pa_operation*, pa_context_get_server_info, (pa_context * c, pa_server_info_cb_t cb, void* userdata),
               (c, cb, userdata))
CORVANTA_PULSE(pa_operation*, pa_context_get_source_info_by_name,
               (pa_context * c, const char* name, pa_source_info_cb_t cb, void* userdata), (c, name, cb, userdata))
CORVANTA_PULSE(pa_operation*, pa_context_get_source_info_list, (pa_context * c, pa_source_info_cb_t cb, void* userdata),
               (c, cb, userdata))
CORVANTA_PULSE(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))
CORVANTA_PULSE(pa_context*, pa_context_new, (pa_mainloop_api * mainloop, const char* name), (mainloop, name))
CORVANTA_PULSE(void, pa_context_set_state_callback, (pa_context * c, pa_context_notify_cb_t cb, void* userdata),
               (c, cb, userdata))
CORVANTA_PULSE(void, pa_context_unref, (pa_context * c), (c))
CORVANTA_PULSE(pa_operation_state_t, pa_operation_get_state, (const pa_operation* o), (o))
CORVANTA_PULSE(void, pa_operation_set_state_callback, (pa_operation * o, pa_operation_notify_cb_t cb, void* userdata),
               (o, cb, userdata))
CORVANTA_PULSE(void, pa_operation_unref, (pa_operation * o), (o))
CORVANTA_PULSE(int, pa_sample_spec_valid, (const pa_sample_spec* spec), (spec))
CORVANTA_PULSE(int, pa_stream_connect_record,
               (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags), (s, dev, attr, flags))
CORVANTA_PULSE(pa_operation*, pa_stream_cork, (pa_stream * s, int b, pa_stream_success_cb_t cb, void* userdata),
               (s, b, cb, userdata))
CORVANTA_PULSE(int, pa_stream_disconnect, (pa_stream * s), (s))
CORVANTA_PULSE(int, pa_stream_drop, (pa_stream * s), (s))
CORVANTA_PULSE(pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s))
CORVANTA_PULSE(pa_stream*, pa_stream_new,
               (pa_context * c, const char* name, const pa_sample_spec* ss, const pa_channel_map* map), (c, name, ss, map))
CORVANTA_PULSE(int, pa_stream_peek, (pa_stream * s, const void** data, size_t* nbytes), (s, data, nbytes))
CORVANTA_PULSE(size_t, pa_stream_readable_size, (const pa_stream* s), (s))
CORVANTA_PULSE(void, pa_stream_set_read_callback, (pa_stream * s, pa_stream_request_cb_t cb, void* userdata),
               (s, cb, userdata))
CORVANTA_PULSE(void, pa_stream_set_state_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void* userdata),
               (s, cb, userdata))
CORVANTA_PULSE(void, pa_stream_unref, (pa_stream * s), (s))
CORVANTA_PULSE(const char*, pa_strerror, (int error), (error))
CORVANTA_PULSE(void, pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int wait_for_accept), (m, wait_for_accept))
CORVANTA_PULSE(int, pa_threaded_mainloop_start, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m))
CORVANTA_PULSE(size_t, pa_usec_to_bytes, (pa_usec_t t, const pa_sample_spec* spec), (t, spec))
