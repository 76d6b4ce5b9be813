#!/usr/bin/env bash
# The host's benchmarks: `bash host/bench/run.sh BUILD_DIR` (what `make bench`
# runs). Each step prints its own figures; medians of RUNS runs, warm cache.
# VAULT_NOTES=100000 lists and searches a vault of 100,000 notes of 20 KB
# (about 2 GB, made once and kept) instead of 20,000 of 10 KB; the page's
# benchmarks take the same variable (e2e/bench/benchVault.mjs).
set -euo pipefail

BUILD=${1:-build}
RUNS=${RUNS:-7}
export VAULT_NOTES=${VAULT_NOTES:-20000}
if [[ $VAULT_NOTES -ge 100000 ]]; then average=20480; else average=10240; fi
export VAULT_AVERAGE_BYTES=${VAULT_AVERAGE_BYTES:-$average}
if [[ $VAULT_NOTES == 20000 && $VAULT_AVERAGE_BYTES == 10240 ]]; then
  VAULT=${TMPDIR:-/tmp}/velloran-bench-vault
else
  VAULT=${TMPDIR:-/tmp}/velloran-bench-vault-$VAULT_NOTES
fi
SHAPE=(--notes="$VAULT_NOTES" --average-bytes="$VAULT_AVERAGE_BYTES")
WALK_ORDER=$VAULT.walk-order
VAULT_BENCH=$BUILD/host/bench/vault_bench

# median_ms COMMAND...: runs COMMAND once to warm up, then RUNS times, and
# prints the median wall time in milliseconds.
median_ms() {
  "$@" >/dev/null 2>&1 || true
  local times=() start end
  for ((run = 0; run < RUNS; run++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n |
    awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f\n", m / 1000 }'
}

# The listing's rules for find: no dot names, target or node_modules; files
# up to 8 folder levels below the root; the five Markdown extensions.
find_markdown() {
  find "$VAULT" -mindepth 1 -maxdepth 9 \( -name '.*' -o -name target -o -name node_modules \) -prune -o \
    -type f \( -iname '*.md' -o -iname '*.markdown' -o -iname '*.mdown' -o -iname '*.mkd' -o -iname '*.mkdn' \) \
    -printf '%s %p\n'
}

# ripgrep over exactly the files a search reads: the first 2,000 of the walk.
rg_walked_files() {
  xargs -d '\n' -a "$WALK_ORDER" rg -i -F --no-messages -- "$1"
}

echo "== Vault listing and search ($VAULT)"
"$VAULT_BENCH" --vault="$VAULT" "${SHAPE[@]}" --walk-order="$WALK_ORDER" --generate-only
"$VAULT_BENCH" --vault="$VAULT" "${SHAPE[@]}" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$VAULT.results.csv"

ours() { awk -F, -v name="\"$1/process_time/real_time_median\"" '$1 == name { printf "%.1f\n", $3 }' "$VAULT.results.csv"; }
list_ms=$(ours list_vault_files)
list_json_ms=$(ours list_vault_files_json)
list_batches_ms=$(ours list_vault_batches)
absent_ms=$(ours search_vault/absent)
common_ms=$(ours search_vault/common)
find_ms=$(median_ms find_markdown)
rg_absent_ms=$(median_ms rg_walked_files "zanzibar quokka")
rg_common_ms=$(median_ms rg_walked_files project)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-34s %10s %10s %7s\n' "median wall time (ms)" ours baseline ratio
printf '%-34s %10s %10s %7s\n' "list_vault_files vs find" "$list_ms" "$find_ms" "$(ratio "$list_ms" "$find_ms")"
printf '%-34s %10s %10s %7s\n' "  (with JSON reply) vs find" "$list_json_ms" "$find_ms" "$(ratio "$list_json_ms" "$find_ms")"
printf '%-34s %10s %10s %7s\n' "  (as batches, the page's) vs find" "$list_batches_ms" "$find_ms" "$(ratio "$list_batches_ms" "$find_ms")"
printf '%-34s %10s %10s %7s\n' "search_vault, no match vs rg" "$absent_ms" "$rg_absent_ms" "$(ratio "$absent_ms" "$rg_absent_ms")"
printf '%-34s %10s %10s %7s\n' "search_vault, common word vs rg" "$common_ms" "$rg_common_ms" "$(ratio "$common_ms" "$rg_common_ms")"
echo "goal: every ratio at most 1.50"

# A save of a 1 MB document with file history on and off, against one
# atomic 1 MB write, interleaved.
echo
echo "== Saving 1 MB with file history"
"$BUILD/host/bench/history_bench" --benchmark_enable_random_interleaving=true \
  --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null \
  >"$VAULT.history.csv"
saved() { awk -F, -v name="\"$1/real_time_median\"" '$1 == name { printf "%.2f\n", $3 }' "$VAULT.history.csv"; }
on_ms=$(saved save/history_on)
off_ms=$(saved save/history_off)
floor_ms=$(saved floor_write)
printf '%-34s %10s %10s %7s\n' "median wall time (ms)" ours baseline ratio
printf '%-34s %10s %10s %7s\n' "save, history on vs off" "$on_ms" "$off_ms" "$(ratio "$on_ms" "$off_ms")"
printf '%-34s %10s %10s %7s\n' "save, history off vs one write" "$off_ms" "$floor_ms" "$(ratio "$off_ms" "$floor_ms")"
echo "goal: history on at most 1.20 of off"
echo

# Start-up against a bare WebKitGTK window, and memory with the page loaded.
bash "$(dirname "${BASH_SOURCE[0]}")/startup.sh" "$BUILD" "$RUNS"

# Rendering 100 KB of unclosed display math against prose, in Node.
echo
(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && node tests/bench/renderScaling.mjs)

# One key typed after "[[" over 100,000 note names against a plain filter, in Node.
echo
(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && node tests/bench/noteFilter.mjs)

# Merging two 1 MB versions of a document, 1,000 edits each, in Node.
echo
(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && npx vitest bench --run src/documents/threeWayMerge.bench.ts)

# The page's typing and preview latency in the real program (its own script).
echo
bash "$(dirname "${BASH_SOURCE[0]}")/../../e2e/bench/run.sh" "$BUILD"

# The vault pane following 1,000 notes written from outside, on 20,000 files.
echo
VELLORAN_BINARY="$(cd "$BUILD" && pwd)/host/velloran-pro" \
  xvfb-run -a -s "-screen 0 1600x1000x24" node "$(dirname "${BASH_SOURCE[0]}")/vault_watch.mjs"
