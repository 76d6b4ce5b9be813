#!/usr/bin/env bash
# Installs what a Debian 12 machine needs: `bootstrap.sh run` what building and
# running the program needs (`make run`), `bootstrap.sh test` that and the
# test and benchmark tools too (`make test`, `make fuzz`, `make bench`).
# Idempotent: the package index is refreshed only when something is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Building the program and the page, and what the running program calls on.
run_packages=(
  build-essential cmake ninja-build pkg-config
  # The manual page, made from --help; the PNG icons, rendered from the SVG.
  help2man librsvg2-bin
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev brotli nlohmann-json3-dev libicu-dev libxxhash-dev
  nodejs npm
  # Making the program the default app for Markdown files; the spell
  # checker's fallback dictionary; emoji drawn in colour, not as boxes.
  xdg-utils hunspell-en-us fonts-noto-color-emoji
)
test_packages=(
  # The host's unit tests and benchmarks.
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # The sanitizers' and the fuzz target's compiler and runtime.
  clang-16 libclang-rt-16-dev
  # The end-to-end runs: an X server, WebKitWebDriver, real input, the
  # clipboard, the printed PDF, the window-close helper.
  xvfb xauth webkit2gtk-driver xdotool xclip poppler-utils python3
  # A private session bus (dbus-run-session) for the one-window-for-every-file
  # checks, with its accessibility bus and a client of that bus, to read the
  # window as a screen reader does.
  dbus-daemon at-spi2-core python3-pyatspi
  # An input method to compose with: IBus, its Japanese engine and its GTK
  # module (the candidate window is IBus's own panel).
  ibus ibus-anthy ibus-gtk3
  # The browser flows (through playwright-core, no browser downloaded), the
  # DOCX export opened in Writer, the search benchmark's baseline.
  chromium libreoffice-writer-nogui ripgrep
)

case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: bootstrap.sh [run|test]" >&2
    exit 2
    ;;
esac

# One dpkg-query for the whole list: every suite of `make test` passes here.
declare -A installed=()
while read -r name status; do
  [[ "$status" == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  [[ -n "${installed[$p]:-}" ]] && continue
  # A Node.js or npm installed outside apt stands in for the package; whether
  # that Node.js is new enough is select-node.sh's question, below.
  if [[ "$p" == nodejs || "$p" == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then
    continue
  fi
  missing+=("$p")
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

# The page's dependencies, test tools among them: the page's build type-checks
# its tests too. npm ci is skipped when the lock file has not changed.
cd "$here/ui"
stamp=node_modules/.bootstrap-stamp
if [[ ! -f "$stamp" || package-lock.json -nt "$stamp" ]]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
