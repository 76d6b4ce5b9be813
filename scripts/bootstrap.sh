#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine.
# Idempotent: the package index is refreshed only when something is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev brotli nlohmann-json3-dev libicu-dev
  help2man librsvg2-bin
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth webkit2gtk-driver chromium
  poppler-utils xdotool
  xclip
  libreoffice-writer-nogui
  xdg-utils
  hunspell-en-us
  ripgrep python3
  nodejs npm
  libxxhash-dev
  fonts-noto-color-emoji
  clang-16
  libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # A Node.js or npm installed outside apt stands in for the package; whether
    # that Node.js is new enough is select-node.sh's question, below.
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

# The Node.js that builds the page: the machine's when new enough, else the project's own.
node_dir=$(bash "$here/scripts/select-node.sh")
export PATH="$node_dir:$PATH"

# The page's dependencies; npm ci is skipped when the lock file has not changed.
cd "$here/ui"
stamp=node_modules/.bootstrap-stamp
if [[ ! -f "$stamp" || package-lock.json -nt "$stamp" ]]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
