/* Preloaded into the app by the tray test: a direct call of g_bus_get from a library whose file name
 * contains LATE_BUS_CALLER (all callers without it) gets its answer LATE_BUS_MS ms (default 500)
 * late. The tray's indicator library ("appindicator") makes one for its own connection. GLib's own
 * name watching reaches g_bus_get inside GIO, not through here, so the indicator learns of the
 * panel's watcher before it has a connection: an order a busy machine produces now and then.
 * Build: cc -shared -fPIC late_bus_get.c $(pkg-config --cflags --libs gio-2.0) -ldl -o late_bus_get.so */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*bus_get_fn)(GBusType, GCancellable *, GAsyncReadyCallback, gpointer);

struct late {
  GAsyncReadyCallback callback;
  gpointer data;
  GAsyncResult *result;
  GMainContext *context;
};

static gboolean deliver(gpointer p) {
  struct late *l = p;
  l->callback(NULL, l->result, l->data);
  g_object_unref(l->result);
  g_main_context_unref(l->context);
  g_free(l);
  return G_SOURCE_REMOVE;
}

static void arrived(GObject *source, GAsyncResult *result, gpointer p) {
  (void)source;
  struct late *l = p;
  l->result = g_object_ref(result);
  const char *ms = getenv("LATE_BUS_MS");
  GSource *timer = g_timeout_source_new(ms ? (guint)atoi(ms) : 500);
  g_source_set_callback(timer, deliver, l, NULL);
  g_source_attach(timer, l->context);
  g_source_unref(timer);
}

void g_bus_get(GBusType type, GCancellable *cancellable, GAsyncReadyCallback callback, gpointer data) {
  static bus_get_fn real;
  if (!real) real = (bus_get_fn)dlsym(RTLD_NEXT, "g_bus_get");
  const char *only = getenv("LATE_BUS_CALLER");
  Dl_info caller;
  if (only && !(dladdr(__builtin_return_address(0), &caller) && caller.dli_fname && strstr(caller.dli_fname, only))) {
    real(type, cancellable, callback, data);
    return;
  }
  struct late *l = g_new0(struct late, 1);
  l->callback = callback;
  l->data = data;
  /* The answer goes where the caller's would: its thread-default context. */
  l->context = g_main_context_ref_thread_default();
  real(type, cancellable, arrived, l);
}
