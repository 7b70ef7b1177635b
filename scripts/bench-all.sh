#!/usr/bin/env bash
# Every benchmark program in build/bench/ (BUILD_DIR overrides), one after the other, for a number
# of passes in a row (three unless told), on a machine that should be quiet meanwhile: processes
# named in PAUSE_PIDS are stopped while it runs and resumed after. Writes each program's output and
# every RATIO line, with its pass, into a folder; says at the end which lines missed their target.
#   scripts/bench-all.sh [--passes N] [--out DIR]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
passes=3
out=
while [ $# -gt 0 ]; do
  case $1 in
    --passes) passes=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "usage: $0 [--passes N] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done
out=${out:-$build/bench-runs/$(date +%Y%m%d-%H%M)}
mkdir -p "$out"
pause=${PAUSE_PIDS:-}
# shellcheck disable=SC2086
[ -n "$pause" ] && kill -STOP $pause 2>/dev/null
# shellcheck disable=SC2086
trap '[ -n "$pause" ] && kill -CONT $pause 2>/dev/null' EXIT
for pass in $(seq 1 "$passes"); do
  for program in "$build"/bench/*Bench; do
    name=$(basename "$program")
    start=$(date +%s)
    (cd "$build" && "$program") >"$out/$name-$pass.log" 2>&1
    echo "$name pass $pass: exit $?, $(( $(date +%s) - start )) s" | tee -a "$out/progress"
    grep '^RATIO' "$out/$name-$pass.log" | sed "s/^/$pass /" >>"$out/ratios"
  done
done
echo "RATIO lines that missed their target (pass, line):"
grep -E 'OVER|MISSING' "$out/ratios" || echo "none"
echo "all output in $out"
