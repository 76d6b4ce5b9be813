#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine.
# Idempotent: the package index is refreshed only when something is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev brotli nlohmann-json3-dev libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth webkit2gtk-driver chromium
  poppler-utils xdotool
  xclip
  xdg-utils
  hunspell-en-us
  ripgrep python3
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # A newer Node.js installed outside apt satisfies the need for nodejs/npm.
    if [[ "$p" == nodejs || "$p" == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then
      continue
    fi
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's dependencies; npm ci is skipped when the lock file has not changed.
cd "$here/ui"
stamp=node_modules/.bootstrap-stamp
if [[ ! -f "$stamp" || package-lock.json -nt "$stamp" ]]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
