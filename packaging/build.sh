#!/usr/bin/env bash
# Makes the Debian package from a build folder and checks it:
#   bash packaging/build.sh BUILD_DIR
# Fails when lintian reports an error or the AppStream metadata or the
# desktop entry do not validate. Prints the package's path last.
set -euo pipefail

build="$(cd "${1:-build}" && pwd)"

# The checkers, installed when missing (cpack and dpkg-shlibdeps come with
# the build tools).
checkers=(lintian appstream desktop-file-utils)
missing=()
for p in "${checkers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

rm -f "$build"/velloran-pro_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/velloran-pro_*.deb)
deb="${debs[0]}"

contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/com.velloran.pro.metainfo.xml
desktop-file-validate "$contents"/usr/share/applications/velloran-pro.desktop
# Every tag is shown, informational ones included; only an error fails.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb"
echo "$deb"
