#!/usr/bin/env bash
# Runs a command with the Node.js that scripts/select-node.sh picks first on
# PATH, so it and everything it starts (npm, Vite, the tests) use that one.
set -euo pipefail
dir=$(bash "$(dirname "${BASH_SOURCE[0]}")/select-node.sh")
if [[ "$(command -v node 2>/dev/null || true)" != "$dir/node" ]]; then
  export PATH="$dir:$PATH"
fi
exec "$@"
