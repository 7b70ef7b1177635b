#!/usr/bin/env bash
# A short pass of the project file fuzzer over freshly written valid files, when clang-14 is
# installed: builds into build-fuzz/ (FUZZ_BUILD_DIR overrides) with the sanitizers on.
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
mkdir -p "$work/corpus"
"$build/fuzz/MakeFuzzSeeds" "$work/seeds"
if ! "$build/fuzz/ReadProjectFuzzer" -runs=3000 -max_len=16384 -timeout=10 \
     -artifact_prefix="$work/" "$work/corpus" "$work/seeds" >"$work/log" 2>&1; then
  tail -n 40 "$work/log"
  echo "fuzz smoke pass FAILED (input kept in $work)"
  exit 1
fi
echo "fuzz smoke pass: $(grep -E '^Done' "$work/log" || echo done)"
