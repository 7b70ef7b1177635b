#!/usr/bin/env bash
# Runs the window monkey (tests/monkey) over seeds in turn until the actions asked for are
# played, stopping at the first finding with its seed. --sanitize builds it into build-asan/
# with the address and undefined-behaviour sanitizers first (Qt itself is not instrumented).
#   scripts/monkey.sh [--sanitize] [--actions TOTAL] [--seeds A..B] [--per-seed N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0 total=500000 first=1 last=0 per=5000
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=1 ;;
    --actions) total=$2; shift ;;
    --seeds) first=${2%%..*}; last=${2##*..}; shift ;;
    --per-seed) per=$2; shift ;;
    *) echo "usage: $0 [--sanitize] [--actions TOTAL] [--seeds A..B] [--per-seed N]" >&2; exit 2 ;;
  esac
  shift
done

if [ "$sanitize" = 1 ]; then
  build=${ASAN_BUILD_DIR:-$top/build-asan}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  if [ ! -f "$build/build.ninja" ]; then
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSTAGEWRIGHT_HARDENING=OFF -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  fi
  cmake --build "$build" --target window_monkey
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
  # Leaks inside Qt and the font libraries it loads are theirs; ours are never suppressed.
  export LSAN_OPTIONS="suppressions=$top/scripts/monkey-lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
else
  build=${BUILD_DIR:-$top/build}
  "$top/scripts/build.sh" >/dev/null
fi

monkey=$build/tests/window_monkey
export QT_QPA_PLATFORM=offscreen
played=0
seed=$first
while [ "$played" -lt "$total" ] && { [ "$last" = 0 ] || [ "$seed" -le "$last" ]; }; do
  actions=$(( total - played < per ? total - played : per ))
  if ! "$monkey" --seed "$seed" --actions "$actions"; then
    echo "monkey: finding with seed $seed after $played actions of earlier seeds" >&2
    echo "replay: $monkey --seed $seed --actions $actions --verbose" >&2
    exit 1
  fi
  played=$(( played + actions ))
  echo "monkey: $played actions played, seeds $first..$seed"
  seed=$(( seed + 1 ))
done
echo "monkey: $played actions, no finding"
