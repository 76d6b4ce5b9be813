#!/usr/bin/env bash
# The page's benchmarks in the real program: bash e2e/bench/run.sh BUILD_DIR
# Typing latency and CPU per key against a bare editor (also with both cores
# busy and at a steady pace), then keys typed under load (lost or
# reordered keys fail the run), then preview latency and the export build time, then the
# side panes (vault on 20,000 files, VAULT_NOTES=100000 for 100,000; typing
# with the panes open), then what
# the editor's tools (WYSIWYG, find panel) cost, then the cost of crash
# recovery while typing and how soon typed text reaches its journal, then a
# later start handing its document to the running window against a cold
# start, then a 1 MB
# document with 300 pictures from the disk against the same text, then a
# document named on the command line (100 KB and 10 MB) on screen and the
# memory with it open and after 10,000 keys, against the bare editor window,
# then documents of 1, 10 and 50 MB (opening, the longest hold of the page
# afterwards against the idle window's, a key during a save, the journal,
# Replace all), each in its own X server. Prints figures only; the
# load average goes with every table.
# BENCH_BUDGET_S (default 300) caps the typing time per document; KEYSTROKES
# (default 200) sets the keys per document.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-build}"
case "$build" in
  /*) ;;
  *) build="$root/$build" ;;
esac

export VELLORAN_BINARY="$build/host/velloran-pro"
if [[ ! -x "$VELLORAN_BINARY" ]]; then
  echo "bench: $VELLORAN_BINARY is missing; build first (make build)" >&2
  exit 1
fi
for tool in xvfb-run WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
done

cd "$root"
status=0
# Typing again with both cores kept busy by two other processes, and once more
# at a steady ten keys a second, where a key's leftover work meets the next key.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
BURNERS=2 SIZES=1KB,1MB xvfb-run -a -s "-screen 0 1600x1000x24" node e2e/bench/typing.mjs || status=1
PACE_MS=100 SIZES=1KB,1MB WHERE=top METER_KEYS=0 xvfb-run -a -s "-screen 0 1600x1000x24" node e2e/bench/typing.mjs || status=1
for script in typing stress preview panels editorTools recovery journal secondStart localImages startupDocument bigDocs; do
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  xvfb-run -a -s "-screen 0 1600x1000x24" node "e2e/bench/$script.mjs" || status=1
done
exit $status
