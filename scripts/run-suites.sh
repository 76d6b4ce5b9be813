#!/usr/bin/env bash
# Runs make targets one after another and ends with a table of each one's wall
# time and outcome: `bash scripts/run-suites.sh [--needed N] TARGET...` (what
# `make test` runs). The first N targets are what the rest stand on (set-up,
# build): when one of them fails the rest are skipped. A later target's
# failure does not stop the others, so one run reports every failing suite.
# Exits non-zero when any target failed. MAKE names the make to call.
set -uo pipefail

needed=0
if [[ "${1:-}" == --needed ]]; then
  needed=$2
  shift 2
fi
make_command=${MAKE:-make}

names=()
outcomes=()
seconds=()
failed=()
current=""
started=$SECONDS

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

table() {
  local total=0 i
  echo
  printf '%-16s %-8s %8s\n' suite outcome time
  for i in "${!names[@]}"; do
    printf '%-16s %-8s %8s\n' "${names[$i]}" "${outcomes[$i]}" "$(clock "${seconds[$i]}")"
    total=$((total + seconds[i]))
  done
  printf '%-16s %-8s %8s\n' total '' "$(clock "$total")"
  if ((${#failed[@]})); then
    echo "failed: ${failed[*]}"
  fi
}

# Ctrl+C still shows how far the run got.
trap 'names+=("$current"); outcomes+=(stopped); seconds+=($((SECONDS - started))); table; exit 130' INT TERM

index=0
skipping=false
for target in "$@"; do
  index=$((index + 1))
  if $skipping; then
    names+=("$target") outcomes+=(skipped) seconds+=(0)
    continue
  fi
  current=$target
  started=$SECONDS
  echo "== make $target"
  if "$make_command" --no-print-directory "$target"; then
    outcome=passed
  else
    outcome=FAILED
    failed+=("$target")
    ((index <= needed)) && skipping=true
  fi
  names+=("$target") outcomes+=("$outcome") seconds+=($((SECONDS - started)))
done
trap - INT TERM

table
((${#failed[@]} == 0))
