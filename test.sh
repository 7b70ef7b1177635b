#!/usr/bin/env bash
# Installs what is missing, builds, runs every test headless, then builds and checks the Debian
# package.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
"$top/scripts/fuzz-smoke.sh"
(
  export QT_QPA_PLATFORM=offscreen
  cd "${BUILD_DIR:-$top/build}"
  ctest --output-on-failure -j2
)
# The tests ran above, on the very objects the package build takes from ccache.
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" "$top/scripts/package.sh"
