#!/usr/bin/env bash
# End-to-end run of the real program: bash e2e/run.sh BUILD_DIR
# Starts its own X server (xvfb-run) and WebKitWebDriver; exits non-zero on failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
case "$build" in
  /*) ;;
  *) build="$root/$build" ;;
esac

export VELLORAN_BINARY="$build/host/velloran-pro"
if [[ ! -x "$VELLORAN_BINARY" ]]; then
  echo "e2e: $VELLORAN_BINARY is missing; build first (make build)" >&2
  exit 1
fi
for tool in xvfb-run WebKitWebDriver node python3; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
done

cd "$root"
# Keys are pressed by xdotool, which releases each at once; on a busy machine
# the release can come late enough for the server's autorepeat to type the key
# again, so autorepeat waits a minute.
exec xvfb-run -a -s "-screen 0 1600x1000x24 -ardelay 60000" node --test --test-concurrency=1 e2e/*.test.mjs
