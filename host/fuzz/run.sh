#!/usr/bin/env bash
# Runs the bridge's fuzz target: `bash host/fuzz/run.sh BUILD_DIR SECONDS`
# (`make fuzz` and, for 60 seconds, `make test`). Starts from the seed corpus
# kept here; what it learns goes to BUILD_DIR/fuzz-corpus, and a finding to
# BUILD_DIR/fuzz-findings/ (the run then fails).
set -euo pipefail

BUILD=${1:?build folder}
SECONDS_TO_RUN=${2:-60}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

mkdir -p "$BUILD/fuzz-corpus" "$BUILD/fuzz-findings"
# -timeout: a call that hangs (a read waiting on a pipe) is a finding too.
"$BUILD/host/fuzz/bridge_fuzz" \
  -max_total_time="$SECONDS_TO_RUN" \
  -timeout=30 \
  -rss_limit_mb=4096 \
  -max_len=8192 \
  -dict="$here/bridge.dict" \
  -artifact_prefix="$BUILD/fuzz-findings/" \
  -print_final_stats=1 \
  "$BUILD/fuzz-corpus" "$here/corpus"
