#!/usr/bin/env bash
# A short pass of every fuzzer when clang-14 is installed: builds into build-fuzz/
# (FUZZ_BUILD_DIR overrides) with the sanitizers on, replays every input kept in
# fuzz/regressions/<fuzzer>/, then fuzzes each target briefly (the project file and folder
# readers from freshly written valid inputs). The timeout is generous: a loaded machine can stall a run for
# seconds, while a real hang still shows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Lets checkouts in different folders share ccache's results.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if ! command -v clang++-14 >/dev/null 2>&1; then
  echo "fuzz smoke pass skipped: clang++-14 is not installed"
  exit 0
fi
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTAGEWRIGHT_FUZZ=ON >/dev/null
fi
cmake --build "$build"
work="$build/smoke"
rm -rf "$work"
mkdir -p "$work"
"$build/fuzz/MakeFuzzSeeds" "$work/seeds"
"$build/fuzz/MakeFuzzSeeds" --folder "$work/folder-seeds"
# One seed per edit of the sequence fuzzer: stage 1, a pause, the edit and its arguments, twice.
mkdir -p "$work/edit-seeds"
for op in $(seq 0 19); do
  printf "$(printf '\\x00\\x05\\x%02x\\x03\\x07\\x0b\\x11\\x02\\x01' "$op")%.0s" 1 2 \
    >"$work/edit-seeds/edit-$op"
done

# name, then the arguments of its short pass
passes=(
  "ReadProjectFuzzer -runs=3000 -max_len=16384 $work/seeds"
  "Cp932Fuzzer -runs=20000 -max_len=256"
  "MosaicMaskFuzzer -runs=20000 -max_len=512"
  "FolderReaderFuzzer -runs=2000 -max_len=16384 $work/folder-seeds"
  "EditSequenceFuzzer -runs=2000 -max_len=512 $work/edit-seeds"
)
for pass in "${passes[@]}"; do
  read -r name args <<<"$pass"
  fuzzer="$build/fuzz/$name"
  log="$work/$name.log"
  kept=()
  if [ -d "$top/fuzz/regressions/$name" ]; then
    mapfile -t kept < <(find "$top/fuzz/regressions/$name" -type f | sort)
  fi
  if [ "${#kept[@]}" -gt 0 ] && ! "$fuzzer" -timeout=60 "${kept[@]}" >"$log.replay" 2>&1; then
    tail -n 40 "$log.replay"
    echo "fuzz regression replay FAILED for $name"
    exit 1
  fi
  mkdir -p "$work/$name"
  # shellcheck disable=SC2086
  if ! "$fuzzer" -timeout=60 -artifact_prefix="$work/$name-" "$work/$name" $args >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz smoke pass FAILED for $name (input kept in $work)"
    exit 1
  fi
  echo "fuzz smoke pass $name: ${#kept[@]} kept inputs replayed; $(grep -E '^Done' "$log" || echo done)"
done
