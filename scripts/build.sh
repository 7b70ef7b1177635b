#!/usr/bin/env bash
# Configures (once) and builds into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Lets checkouts in different folders share ccache's results.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build"
