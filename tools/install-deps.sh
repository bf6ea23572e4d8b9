#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need. Safe to run again.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git ca-certificates curl
  libgtk-3-dev libayatana-appindicator3-dev libsecret-1-dev libcurl4-openssl-dev libsqlite3-dev
  libssl-dev libbrotli-dev libjpeg62-turbo-dev libpulse-dev libx11-dev libxext-dev libxfixes-dev
  libxrandr-dev nlohmann-json3-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  chromium fonts-noto-color-emoji xvfb xauth x11-utils x11-xserver-utils dbus dbus-x11 gnome-keyring libsecret-tools pulseaudio pulseaudio-utils
  openbox xclip xdotool minisign brotli imagemagick libjpeg-turbo-progs sqlite3
  clang libclang-rt-dev lld ccache ninja-build clang-format clang-tidy
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ -n "${SKIP_APT_UPDATE:-}" ] || apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
command -v node >/dev/null || { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm; }
# Vite 8 needs npm 11; a machine whose boot-time upgrade failed still has npm 10.
if command -v npm >/dev/null && [ "$(npm --version | cut -d. -f1)" -lt 11 ]; then
  npm install -g npm@11 >/dev/null
fi
