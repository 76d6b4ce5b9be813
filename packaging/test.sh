#!/usr/bin/env bash
# Installs the Debian package made in BUILD_DIR on this machine with apt-get,
# checks the installed program, removes the package and checks that nothing
# of it is left:  bash packaging/test.sh BUILD_DIR
# Needs root or sudo, Xvfb, WebKitWebDriver and Node.js (make test has them).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
fail() {
  echo "test-package: $*" >&2
  exit 1
}

debs=("$build"/velloran-pro_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one velloran-pro_*.deb in $build (make package)"
deb="${debs[0]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

installed() { dpkg-query -W -f='${Status}' velloran-pro 2>/dev/null | grep -q 'ok installed'; }
# The machine's own copy is not this test's to remove.
installed && fail "velloran-pro is already installed here; remove it first (apt-get remove velloran-pro)"

remove() { DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq velloran-pro >/dev/null; }
trap 'if installed; then remove; fi' EXIT
# apt-get, not dpkg: the computed dependencies must be satisfiable from the archive.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
mapfile -t owned < <(dpkg-query -L velloran-pro)

version="$(dpkg-deb -f "$deb" Version)"
answer="$(/usr/bin/velloran-pro --version)"
[[ "$answer" == "Velloran Pro $version" ]] || fail "--version printed '$answer'"
# The desktop database (desktop-file-utils' trigger) maps Markdown to it.
grep -q '^text/markdown=.*velloran-pro\.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "the desktop database does not offer velloran-pro.desktop for text/markdown"
# The copyright file lists what the page's build bundled, KaTeX's fonts included.
copyright=/usr/share/doc/velloran-pro/copyright
grep -q '^Files: ui/node_modules/katex/\*$' "$copyright" && grep -q 'KaTeX_Main-Regular\.woff2' "$copyright" ||
  fail "$copyright does not list KaTeX and its fonts"

# The installed program end to end: its options, a piped text and a document.
cd "$root"
VELLORAN_BINARY=/usr/bin/velloran-pro xvfb-run -a -s "-screen 0 1600x1000x24" \
  node --test --test-concurrency=1 e2e/command_line.test.mjs

remove
left=()
for path in "${owned[@]}"; do
  [[ -e "$path" || -L "$path" ]] || continue
  # A folder that stays holds other packages' files (dpkg removes empty ones).
  if [[ -d "$path" && ! -L "$path" ]] && [[ -n "$(ls -A "$path")" ]]; then continue; fi
  left+=("$path")
done
((${#left[@]} == 0)) || fail "removal left behind: ${left[*]}"
echo "test-package: $(basename "$deb") installed, ran and was removed without a trace"
