#!/usr/bin/env bash
# Runs a command inside the environment the tests need: a private HOME and XDG folders, an X
# display (Xvfb) with a window manager, a D-Bus session bus, an unlocked gnome-keyring and a
# PulseAudio daemon whose default source is a 440 Hz sine wave. Everything started here is
# stopped when the command ends.
set -euo pipefail

# Tests open a few thousand loopback connections at once (the asset server's hostile-client
# tests): take the soft descriptor limit up to the hard one.
ulimit -S -n "$(ulimit -H -n)" 2>/dev/null || true

# Already inside a prepared environment (a suite calling this script again): reuse it. Setting up a
# second one would tear down the first one's home and keyring when it ends.
if [ -n "${CORVANTA_TEST_ENV_READY:-}" ]; then
  exec "$@"
fi

if [ -z "${CORVANTA_TEST_ENV_INNER:-}" ]; then
  export CORVANTA_TEST_ENV_INNER=1
  export CORVANTA_TEST_ROOT="$(mktemp -d /tmp/corvanta-test.XXXXXX)"
  export HOME="$CORVANTA_TEST_ROOT/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$CORVANTA_TEST_ROOT/run"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Keep npm's cache where it was, so the private HOME does not force downloads.
  export npm_config_cache="${npm_config_cache:-/root/.npm}"
  exec dbus-run-session -- "$0" "$@"
fi

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$CORVANTA_TEST_ROOT" 2>/dev/null || true
}
trap cleanup EXIT

# X display: the server takes a free number itself and writes it once it accepts clients (two runs
# started at once could otherwise both pick the same number).
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -ac 3>"$CORVANTA_TEST_ROOT/display" >"$CORVANTA_TEST_ROOT/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$CORVANTA_TEST_ROOT/display" ] && break; sleep 0.05; done
disp=$(tr -dc '0-9' <"$CORVANTA_TEST_ROOT/display")
[ -n "$disp" ] || { echo "with-test-env: Xvfb did not start:" >&2; cat "$CORVANTA_TEST_ROOT/xvfb.log" >&2; exit 1; }
export DISPLAY=":$disp"
if [ -z "${CORVANTA_NO_WM:-}" ] && command -v openbox >/dev/null; then
  openbox --sm-disable >"$CORVANTA_TEST_ROOT/openbox.log" 2>&1 &
  pids+=($!)
fi

# The display's real pointer starts at the screen's centre, over every maximised window. A window of
# another test mapped or closed under it makes the browser take that real position as its pointer,
# and a hover the test made is left. The top-left corner is a window manager's title bar or bare root.
xdotool mousemove 0 0 2>/dev/null || true

# Keyring, unlocked with a non-empty password.
eval "$(printf 'corvanta-test\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
for _ in $(seq 1 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

# PulseAudio with a real source: a 48 kHz mono 440 Hz sine.
if [ -z "${CORVANTA_NO_PULSE:-}" ]; then
  cat >"$CORVANTA_TEST_ROOT/pulse.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speakers
load-module module-sine-source source_name=sine rate=48000 frequency=440
set-default-source sine
set-default-sink speakers
PA
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n -F "$CORVANTA_TEST_ROOT/pulse.pa" \
    --system=false >"$CORVANTA_TEST_ROOT/pulse.log" 2>&1 &
  pids+=($!)
  export CORVANTA_PULSE_PID=$!
  for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
fi

export CORVANTA_TEST_ENV_READY=1
"$@"
