/*
 * Builds the JavaScript that connects a page to the host, with fresh random names and a secret
 * filled in. In the page, an invocation sent as a message takes a number and waits in `pending`
 * until `receive` gets an item with that number; items with id 0 go to listeners, or into a short
 * backlog while there are none. Messages made in one task leave as one batch, over the socket
 * while it is open and the batch fits, otherwise by the binding. Byte payloads use the socket or a
 * loopback request. The script has to run before page code, because it captures the browser
 * functions it relies on.
 */
#include "shell/bridge/bridge_script.h"

#include <cstdio>
#include <sys/random.h>

#include <nlohmann/json.hpp>

namespace corvanta::shell::bridge {

// Each byte becomes two digits, so the result is twice `bytes` long: 8 bytes give 16 characters.
// Asking for zero bytes gives an empty text without a call to the kernel.
std::string random_hex(size_t bytes) {
  std::string raw(bytes, '\0');
  size_t got = 0;
  // getrandom may return fewer bytes than asked for, or -1 when a signal interrupts it. `got`
  // therefore grows only by what arrived, and the next round asks for the rest behind it. Stopping
  // after one call could leave zero bytes from the initial fill in a name or in the secret.
  while (got < bytes) {
    ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  static const char* d = "0123456789abcdef";
  std::string out;
  // Unsigned on purpose: as a signed char, a byte such as 0xA7 would be negative and its shifted
  // value would index in front of the digit table. Here it gives 10 and 7, the digits "a7".
  for (unsigned char c : raw) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

namespace {

// The result includes its own quotes, and quotes, backslashes and control characters inside are
// escaped. That is why the placeholders stand bare in the template: writing quotes around one
// there would break the script.
std::string js_string(const std::string& s) {
  // The replace handler turns invalid UTF-8 into U+FFFD; with the default handler dump would
  // throw. The -1 keeps the output on one line.
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// `from` must not be empty, since find would then match at every position and the loop would not
// end.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a value that contains its own placeholder is
  // not expanded again and the loop always moves forward.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Placeholders @BINDING@, @REPLY@, @ORIGIN@, @HEADER@, @SECRET@ are JSON string literals.
constexpr const char* kBridge = R"js((() => {
  "use strict";
  const BINDING = @BINDING@;
  const send = window[BINDING];
  try { delete window[BINDING]; } catch (_) {}
  if (typeof send !== "function" || window.top !== window || location.origin !== @ORIGIN@) return;
  if (Object.prototype.hasOwnProperty.call(window, "__CORVANTA_HOST__")) return;
  const ORIGIN = @ORIGIN@;
  const fetchRef = window.fetch.bind(window);
  const BlobRef = window.Blob;
  const microtask = window.queueMicrotask.bind(window);
  const SocketRef = window.WebSocket;
  // Taken before any page script runs: page code cannot see what goes through it.
  const socketSend = SocketRef.prototype.send;
  const Uint8Ref = window.Uint8Array;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // The command socket: the page's calls go over it once `sock` is set; the binding stays for
  // everything before and whenever the socket is gone.
  const socketState = Object.getOwnPropertyDescriptor(SocketRef.prototype, "readyState").get;
  let sock = null;
  // Closing, it drops what it is given: from that moment calls go by the binding.
  const onSocket = () => sock !== null && socketState.call(sock) === 1;
  const SOCKET_TEXT_MAX = 16 * 1024 * 1024;
  // Messages made in one task leave together in one call when it ends: [msg, msg, ...]. Each is
  // serialised at once, so a value that cannot be sent fails its own call only.
  let outbox = null;
  const post = (msg, onLost) => {
    const text = JSON.stringify(msg);
    if (outbox) { outbox.push([text, onLost]); return; }
    outbox = [[text, onLost]];
    microtask(() => {
      const batch = outbox;
      outbox = null;
      try {
        const text = "[" + batch.map((m) => m[0]).join(",") + "]";
        // A very large batch goes by the binding: the socket takes messages up to 64 MiB.
        if (onSocket() && text.length <= SOCKET_TEXT_MAX) socketSend.call(sock, text);
        else send(text);
      } catch (err) {
        for (const m of batch) if (m[1]) m[1](String(err));
      }
    });
  };

  // The browser's own shortcuts would open browser windows, print, save pages or show developer
  // tools; only their default action is cancelled so the interface still sees the keys.
  const ctrlKeys = new Set(["n", "t", "w", "p", "s", "u", "h", "j", "o"]);
  const ctrlShiftKeys = new Set(["i", "j", "c", "n", "t", "w", "p", "s", "b", "m", "delete"]);
  window.addEventListener("keydown", (e) => {
    const k = String(e.key || "").toLowerCase();
    const ctrl = e.ctrlKey || e.metaKey;
    if (k === "f12" || (ctrl && (e.shiftKey ? ctrlShiftKeys : ctrlKeys).has(k))) e.preventDefault();
  }, true);
  window.addEventListener("contextmenu", (e) => e.preventDefault(), true);

  const fromBase64 = (s) => {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(s);
    const bin = atob(s);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  };

  let seq = 0;
  const pending = new Map();
  const listeners = new Map();
  const backlog = new Map();
  let listenerSeq = 0;

  const deliver = (event, payload) => {
    const set = listeners.get(event);
    if (!set || set.size === 0) {
      let list = backlog.get(event);
      if (!list) backlog.set(event, (list = []));
      list.push(payload);
      if (list.length > 32) list.shift();
      return;
    }
    for (const fn of Array.from(set.values())) {
      try { fn(payload); } catch (err) { setTimeout(() => { throw err; }); }
    }
  };

  const take = (id, kind, value) => {
    if (id === 0) { deliver(kind, value); return; }
    const p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    if (kind === 0) p.reject(value);
    else if (kind === 2) p.resolve(fromBase64(value));
    else if (kind === 3) p.resolve(value);  // bytes of a binary frame, as they came
    else p.resolve(value);
  };

  // The host hands over everything that is ready at once: [id, kind, value, id, kind, value, ...]
  // (id 0: an event, kind is its name).
  const receive = (items) => {
    if (!Array.isArray(items)) return;
    for (let i = 0; i + 2 < items.length; i += 3) {
      try { take(items[i], items[i + 1], items[i + 2]); } catch (err) { setTimeout(() => { throw err; }); }
    }
  };
  Object.defineProperty(window, @REPLY@, { value: receive, enumerable: false, configurable: false, writable: false });

  // The command socket: opened now, it proves itself with the run's secret; then the document
  // tells the host by the binding, after everything it sent there, that its calls come over the
  // socket from now on. Replies and events then come back over it too, in the same form.
  const timer = window.setTimeout.bind(window);
  const parse = JSON.parse;
  let attempts = 0;
  const openSocket = () => {
    let ws;
    let opened = false;
    try {
      ws = new SocketRef(ORIGIN.replace(/^http/, "ws") + "/__ipc/socket");
    } catch (_) {
      return;
    }
    ws.binaryType = "arraybuffer";
    // Frames are numbered: when the socket closes, the host is told the last one that arrived
    // and sends the rest again by the binding's way back.
    let lastFrame = 0;
    ws.onmessage = (e) => {
      if (typeof e.data !== "string") {
        // A byte answer: a 4-byte length, the JSON head {s, i}, the bytes.
        const data = e.data;
        if (!(data instanceof ArrayBuffer) || data.byteLength < 4) return;
        const n = new DataView(data).getUint32(0);
        let head;
        try { head = parse(decoder.decode(new Uint8Ref(data, 4, n))); } catch (_) { return; }
        if (!head || typeof head.s !== "number") return;
        lastFrame = head.s;
        receive([head.i, 3, new Uint8Ref(data, 4 + n)]);
        return;
      }
      let frame;
      try { frame = parse(e.data); } catch (_) { return; }
      if (!frame || typeof frame.s !== "number") return;
      lastFrame = frame.s;
      receive(frame.i);
    };
    ws.onopen = () => {
      opened = true;
      try {
        socketSend.call(ws, @SECRET@);
        send(JSON.stringify([{ kind: "socket" }]));
      } catch (_) {
        return;
      }
      sock = ws;
    };
    // Gone: the binding carries everything again. Refused before it opened, it is tried again a
    // few times: the previous document's socket may still be on its way out.
    ws.onclose = () => {
      if (sock === ws) sock = null;
      if (opened) {
        try { send(JSON.stringify([{ kind: "socket-lost", after: lastFrame }])); } catch (_) {}
      }
      if (!opened && ++attempts < 5) timer(openSocket, 25 * attempts);
    };
  };
  openSocket();

  // Byte payloads over the socket: a 4-byte length, the JSON head {id, cmd, headers}, the bytes.
  const invokeBytesOnSocket = (cmd, body, headers) => new Promise((resolve, reject) => {
    const id = ++seq;
    pending.set(id, { resolve, reject });
    const head = encoder.encode(JSON.stringify({ id, cmd, headers: headers || {} }));
    const bytes = body instanceof ArrayBuffer ? new Uint8Ref(body) : new Uint8Ref(body.buffer, body.byteOffset, body.byteLength);
    const frame = new Uint8Ref(4 + head.length + bytes.length);
    new DataView(frame.buffer).setUint32(0, head.length);
    frame.set(head, 4);
    frame.set(bytes, 4 + head.length);
    // Sent after the calls already waiting in this task, so the order of calls stays.
    const go = () => {
      if (onSocket()) socketSend.call(sock, frame);
      else { pending.delete(id); invokeRaw(cmd, body, headers).then(resolve, reject); }
    };
    if (outbox) microtask(go);
    else go();
  });

  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  // Larger payloads go by the loopback request, which streams them to disk.
  const SOCKET_BYTES_MAX = 16 * 1024 * 1024;

  const invokeRaw = async (cmd, body, headers) => {
    const h = new Headers();
    // The loopback server percent-decodes header values once before the host reads them: encode
    // once more so the command sees exactly what the caller gave.
    for (const [k, v] of Object.entries(headers || {})) h.set(k, encodeURIComponent(String(v)));
    h.set(@HEADER@, @SECRET@);
    h.set("content-type", "application/octet-stream");
    let res;
    try {
      // As a Blob: Chromium uploads an ArrayBuffer body several times slower (10 MB: ~450 ms
      // against ~55 ms).
      res = await fetchRef(ORIGIN + "/__ipc/" + encodeURIComponent(cmd), { method: "POST", body: new BlobRef([body]), headers: h, cache: "no-store", credentials: "omit" });
    } catch (err) {
      throw "Command " + cmd + " could not be sent: " + String(err);
    }
    let out;
    try { out = await res.json(); } catch (_) { throw "Command " + cmd + " failed with status " + res.status; }
    if (out && out.ok) return out.bytes !== undefined ? fromBase64(out.bytes) : out.value;
    throw out ? out.value : "Command " + cmd + " failed";
  };

  const invoke = (cmd, args, options) => {
    if (typeof cmd !== "string") return Promise.reject("invalid command name");
    const headers = options && options.headers;
    if (isBytes(args)) return onSocket() && args.byteLength <= SOCKET_BYTES_MAX ? invokeBytesOnSocket(cmd, args, headers) : invokeRaw(cmd, args, headers);
    return new Promise((resolve, reject) => {
      const id = ++seq;
      pending.set(id, { resolve, reject });
      const lost = (why) => {
        if (pending.delete(id)) reject(why);
      };
      try {
        post({ kind: "invoke", id, cmd, args: args === undefined || args === null ? {} : args, headers: headers || {} }, lost);
      } catch (err) {
        pending.delete(id);
        reject(String(err));
      }
    });
  };

  const listen = async (event, handler) => {
    if (typeof handler !== "function") throw "listen needs a handler function";
    const id = ++listenerSeq;
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Map()));
    set.set(id, handler);
    try {
      await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: id });
    } catch (err) {
      set.delete(id);
      throw err;
    }
    const waiting = backlog.get(event);
    if (waiting) {
      backlog.delete(event);
      for (const payload of waiting) deliver(event, payload);
    }
    let active = true;
    return () => {
      if (!active) return;
      active = false;
      set.delete(id);
      invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
    };
  };

  // A large answer of the HTTP bridge, named by the one-time token its head carried: one loopback
  // response the page reads as it comes.
  const body = (token) => {
    const h = new Headers();
    h.set(@HEADER@, @SECRET@);
    return fetchRef(ORIGIN + "/__ipc/body/" + encodeURIComponent(String(token)), { headers: h, cache: "no-store", credentials: "omit" });
  };

  Object.defineProperty(window, "__CORVANTA_HOST__", {
    value: Object.freeze({ invoke, listen, body }),
    enumerable: true, configurable: false, writable: false,
  });

  // The host keeps the window at least its minimum size; it learns the size from here.
  let resizeQueued = false;
  window.addEventListener("resize", () => {
    if (resizeQueued) return;
    resizeQueued = true;
    requestAnimationFrame(() => {
      resizeQueued = false;
      try { post({ kind: "resize", width: innerWidth, height: innerHeight }); } catch (_) {}
    });
  });
  post({ kind: "ready", width: innerWidth, height: innerHeight });
})();
)js";

}  // namespace

// Each call draws new names and a new secret, so the result has to be kept and shared: the script,
// the binding the host installs, the expressions it evaluates and the check of the secret must all
// use the same set. A second call gives values that do not match a script already built.
BridgeNames make_bridge_names(std::string origin) {
  // The initializers are positional, so their order must follow the fields of BridgeNames. The two
  // names get 16 random digits each behind a fixed prefix, which keeps them valid as identifiers,
  // and the secret gets 64.
  return BridgeNames{"__cvb_" + random_hex(8), "__cvr_" + random_hex(8), std::move(origin), random_hex(32)};
}

// The bridge comes first and the service scripts follow in the order given, so `__CORVANTA_HOST__`
// is already defined when they run. The bridge returns early when the binding is missing, in a
// subframe, on another origin or when it was set up before. That return leaves only its own
// function, so the service scripts still run in those cases and cannot count on the host object
// being there.
std::string bridge_script(const BridgeNames& n, const std::vector<std::string>& service_scripts) {
  std::string s = kBridge;
  // The script looks the function up under this name once, keeps it and deletes the property. The
  // host must therefore have installed the binding before the script runs; otherwise the bridge
  // returns without setting anything up.
  replace_all(s, "@BINDING@", js_string(n.binding));
  // The page defines `receive` under this name as a property that can be neither replaced nor
  // removed. delivery_expression must be given the same name, as its expression calls window[name]
  // with one array of items.
  replace_all(s, "@REPLY@", js_string(n.reply));
  // Compared exactly with location.origin, so it must be a scheme, host and optional port in the
  // browser's own form, with no path or trailing slash. It is also the base of the loopback
  // requests, and of the socket's URL, where a leading http becomes ws and https becomes wss.
  replace_all(s, "@ORIGIN@", js_string(n.origin));
  // Names the request header that carries the secret on loopback requests. The script sets it
  // after the caller's own headers, so a caller's header of the same name is overwritten.
  replace_all(s, "@HEADER@", js_string(kSecretHeader));
  // Occurs several times in the template: as the first message on a newly opened socket, ahead of
  // the "socket" message on the binding, and as the header value of loopback requests.
  replace_all(s, "@SECRET@", js_string(n.secret));
  // Appended only after the placeholders are filled, so a service script that happens to contain
  // text such as @REPLY@ is left as it is.
  for (auto& extra : service_scripts) {
    if (extra.empty()) continue;
    // Each script gets its own function, which keeps its declarations out of the others, and its
    // own try, so an exception in one is logged and the next still runs. The text must parse as a
    // function body, because a syntax error is not caught by the try and stops the whole combined
    // script. The leading semicolon keeps the parenthesis from being read as a call on the text
    // before it.
    s += "\n;(() => { try {\n";
    s += extra;
    // The newline in front matters: if a script ends in a line comment, the closing brace would
    // otherwise become part of that comment.
    s += "\n} catch (err) { console.error(err); } })();\n";
  }
  return s;
}

}  // namespace corvanta::shell::bridge
