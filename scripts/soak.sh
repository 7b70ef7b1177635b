#!/usr/bin/env bash
# One process of the window monkey on the normal build for a while (an hour unless told),
# printing every minute its resident memory, open file descriptors and threads, then how much
# resident memory grew after the first five minutes and whether descriptors and threads stayed
# the same.
#   scripts/soak.sh [--minutes M] [--seed N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=60 seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift ;;
    --seed) seed=$2; shift ;;
    *) echo "usage: $0 [--minutes M] [--seed N]" >&2; exit 2 ;;
  esac
  shift
done
build=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh" >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
QT_QPA_PLATFORM=offscreen "$build/tests/window_monkey" --seed "$seed" --minutes "$minutes" \
  --report-every 60 | tee "$log" || status=$?
# The figures after the first five minutes (half the run when it is shorter than ten). Resident
# memory is taken with a fresh editor and an empty project at every report (idle_rss_kib), so
# that it compares the same state; rss_kib is what the busy editor held just before.
awk -v minutes="$minutes" '
  $1 == "figures" {
    m = $3; fds = $9; threads = $11; rss = $13
    settle = minutes >= 10 ? 5 : minutes / 2
    if (m + 0.01 < settle) next
    if (!started) { started = 1; baseRss = rss; minFd = maxFd = fds; minTh = maxTh = threads; baseMinute = m }
    lastRss = rss; lastMinute = m
    if (fds < minFd) minFd = fds; if (fds > maxFd) maxFd = fds
    if (threads < minTh) minTh = threads; if (threads > maxTh) maxTh = threads
  }
  END {
    if (!started) { print "soak: too short for any figure after the first minutes"; exit 1 }
    growth = (lastRss - baseRss) * 100.0 / baseRss
    printf "soak: resident memory (fresh editor) %d KiB at minute %.1f, %d KiB at minute %.1f: %+.2f %% (limit 2 %%)\n", baseRss, baseMinute, lastRss, lastMinute, growth
    printf "soak: open files %d..%d, threads %d..%d: %s\n", minFd, maxFd, minTh, maxTh, (minFd == maxFd && minTh == maxTh) ? "constant" : "NOT constant"
  }' "$log"
exit "$status"
