#!/usr/bin/env bash
# Start-up benchmark: time from process start to the page's first script
# having run, for the product and for a bare WebKitGTK window on an empty page
# served the same way (the floor); time until a 100 KB document named on the
# command line is on screen, against the bare editor page showing it; the
# memory of the product's processes with the page loaded, and with that
# document open against the bare editor page. The product finds a stored
# settings record, as a user's would.
#
#   bash host/bench/startup.sh BUILD_DIR [RUNS]
#
# With BASELINE set to another build's velloran-pro (an earlier commit's),
# also times the first script, the page drawn and the document on screen for
# both, interleaved, as ratios of this build to that one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
runs="${2:-7}"
product="$build/host/velloran-pro"
floor="$build/host/bench/startup_floor"
for bin in "$product" "$floor"; do
  [[ -x "$bin" ]] || { echo "startup: $bin is missing; build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup: Xvfb is not installed" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One X server for every run, so that its start-up is not measured.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME/com.velloran.pro" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# A user who opens a file has usually dealt with the welcome dialog already,
# and has settings of their own (a light theme: not the page's defaults).
touch "$XDG_DATA_HOME/com.velloran.pro/first-run-done"
cat > "$XDG_DATA_HOME/com.velloran.pro/settings.json" <<'JSON'
{
  "aiOpenByDefault": false,
  "aiPaneWidth": 280,
  "density": "comfortable",
  "editorFontFamily": "jetbrains-mono",
  "editorFontSize": 15,
  "editorLineHeight": 1.6,
  "editorTabSize": 2,
  "outlineOpenByDefault": false,
  "outlinePaneWidth": 280,
  "previewFontFamily": "georgia",
  "previewFontSize": 17,
  "previewMaxWidth": 900,
  "recentPaneWidth": 260,
  "showLineNumbers": true,
  "spellCheck": false,
  "startupView": "split",
  "themeName": "github-light",
  "vaultOpenByDefault": false,
  "vaultPaneWidth": 280,
  "wordWrap": true,
  "wysiwyg": false
}
JSON
export VELLORAN_BENCH=1

# Every process below `pid` (WebKit's web and network processes run as
# descendants, possibly through its sandbox launcher), `pid` included.
tree_pids() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2; pids[NR] = $1 }
    END {
      for (i in pids) {
        p = pids[i]
        for (q = p; q != "" && q != 0 && q != 1; q = parent[q]) if (q == root) { print p; break }
      }
    }'
}

kill_tree() {
  local pids
  pids="$(tree_pids "$1")"
  kill $pids 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The probe's mark one_run waits for: "first-script", or "document-shown"
# (the first frame painted with the benchmark document in the editor).
wait_for=first-script

# Runs `bin` once; prints the milliseconds from launch to the document-start
# mark (host and engine ready, the page's document parsing) and to the
# `wait_for` mark. With `measure_memory`, also leaves
# "rss_kib pss_kib processes" in $work/memory.
one_run() {
  local bin="$1" measure_memory="${2:-}" out="$work/out" start stamp document pid
  shift 2 || shift $#
  : > "$out"
  start=$(date +%s%N)
  "$bin" "$@" > "$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 600); do
    grep -q "^$wait_for " "$out" && break
    sleep 0.02
  done
  stamp=$(awk -v mark="$wait_for" '$1 == mark { print $2; exit }' "$out")
  document=$(awk '/^document-start / { print $2; exit }' "$out")
  if [[ -z "$stamp" ]]; then
    kill_tree "$pid"
    echo "startup: $bin never reported $wait_for" >&2
    return 1
  fi
  if [[ -n "$measure_memory" ]]; then
    sleep 3 # let the page settle: fonts, deferred chunks, first paint
    local rss=0 pss=0 p
    for p in $(tree_pids "$pid"); do
      rss=$((rss + $(awk '/^VmRSS:/ { print $2 }' "/proc/$p/status" 2>/dev/null || echo 0)))
      pss=$((pss + $(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
    done
    echo "$rss $pss $(tree_pids "$pid" | wc -l)" > "$work/memory"
  fi
  kill_tree "$pid"
  echo "$(( (${document:-$stamp} - start) / 1000000 )) $(( (stamp - start) / 1000000 ))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# One warm-up of each fills the caches of the file system and the engine.
one_run "$floor" >/dev/null
one_run "$product" >/dev/null

product_ms=() floor_ms=() product_doc=() floor_doc=()
for i in $(seq "$runs"); do
  # Alternating, so that changing load on the machine hits both alike.
  read -r doc first <<< "$(one_run "$floor")"
  floor_doc+=("$doc") floor_ms+=("$first")
  read -r doc first <<< "$(one_run "$product")"
  product_doc+=("$doc") product_ms+=("$first")
done
one_run "$product" memory >/dev/null
read -r rss pss processes < "$work/memory"

report() { # label floor-values... -- product-values...
  local label="$1" f p
  shift
  f=$(printf '%s\n' "${@:1:$runs}" | median)
  p=$(printf '%s\n' "${@:$((runs + 1))}" | median)
  printf '  %-44s floor %6s   velloran-pro %6s   ratio %s\n' "$label" "$f" "$p" \
    "$(awk -v p="$p" -v f="$f" 'BEGIN { printf "%.2f", (f > 0 ? p / f : 0) }')"
}
echo "start-up, median of $runs runs (ms from launch); floor: bare WebKitGTK window, empty page"
report "host and engine ready (document start)" "${floor_doc[@]}" "${product_doc[@]}"
report "first page script ran (goal: ratio <= 1.15)" "${floor_ms[@]}" "${product_ms[@]}"
echo "  runs, first script: floor [${floor_ms[*]}]  velloran-pro [${product_ms[*]}]"
echo "memory of velloran-pro with the page loaded ($processes processes)"
echo "  RSS sum: $((rss / 1024)) MiB   PSS sum: $((pss / 1024)) MiB"

# A 100 KB document named on the command line, against the floor: a bare
# CodeMirror page (the typing benchmark's) in the bare window showing the same
# text. Time until it is on screen, then memory with it open.
floor_page="$work/floor-page"
if (cd "$root" && bash scripts/with-node.sh node --input-type=module -e "
  const { buildEditorFloor } = await import('./e2e/bench/editorFloor.mjs');
  const { documentOf } = await import('./e2e/bench/docs.mjs');
  const { writeFileSync } = await import('node:fs');
  await buildEditorFloor(process.argv[1]);
  writeFileSync(process.argv[1] + '/document.md', documentOf(100 * 1024));
  writeFileSync(process.argv[1] + '/../document.md', documentOf(100 * 1024));
" "$floor_page") >/dev/null 2>&1; then
  wait_for=document-shown
  one_run "$floor" "" --page "$floor_page" >/dev/null
  one_run "$product" "" "$work/document.md" >/dev/null
  floor_shown=() product_shown=()
  for i in $(seq "$runs"); do
    read -r _ shown <<< "$(one_run "$floor" "" --page "$floor_page")"
    floor_shown+=("$shown")
    read -r _ shown <<< "$(one_run "$product" "" "$work/document.md")"
    product_shown+=("$shown")
  done
  echo "a 100 KB document from the command line on screen, median of $runs runs (ms from launch)"
  report "first frame painted with it (goal: ratio <= 1.3)" "${floor_shown[@]}" "${product_shown[@]}"
  echo "  runs: floor [${floor_shown[*]}]  velloran-pro [${product_shown[*]}]"

  one_run "$floor" memory --page "$floor_page" >/dev/null
  read -r _ floor_pss floor_processes < "$work/memory"
  one_run "$product" memory "$work/document.md" >/dev/null
  read -r _ product_pss product_processes < "$work/memory"
  echo "memory with a 100 KB document open (PSS sum of all processes, goal: ratio <= 1.2)"
  printf '  floor %s MiB (%s processes)   velloran-pro %s MiB (%s processes)   ratio %s\n' \
    "$((floor_pss / 1024))" "$floor_processes" "$((product_pss / 1024))" "$product_processes" \
    "$(awk -v p="$product_pss" -v f="$floor_pss" 'BEGIN { printf "%.2f", (f > 0 ? p / f : 0) }')"
else
  echo "a 100 KB document: the floor page could not be built (node and ui/node_modules are needed)"
fi

# This build against BASELINE, run for run, with the same stored settings:
# the page's own script having run, and the 100 KB document on screen.
if [[ -n "${BASELINE:-}" ]]; then
  [[ -x "$BASELINE" ]] || { echo "startup: BASELINE $BASELINE is not a program" >&2; exit 1; }
  compare() { # mark label program-arguments...
    local mark="$1" label="$2" base=() this=() ms b p
    shift 2
    wait_for="$mark"
    one_run "$BASELINE" "" "$@" >/dev/null
    one_run "$product" "" "$@" >/dev/null
    for i in $(seq "$runs"); do
      read -r _ ms <<< "$(one_run "$BASELINE" "" "$@")"
      base+=("$ms")
      read -r _ ms <<< "$(one_run "$product" "" "$@")"
      this+=("$ms")
    done
    b=$(printf '%s\n' "${base[@]}" | median)
    p=$(printf '%s\n' "${this[@]}" | median)
    printf '  %-44s baseline %6s   this build %6s   ratio %s\n' "$label" "$b" "$p" \
      "$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? p / b : 0) }')"
    echo "  runs: baseline [${base[*]}]  this build [${this[*]}]"
  }
  echo "against the baseline $BASELINE, median of $runs runs (ms from launch)"
  compare first-script "first page script ran"
  if [[ -f "$work/document.md" ]]; then
    compare document-shown "a 100 KB document on screen" "$work/document.md"
  fi
fi
