#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "${BUILD_DIR:-$top/build}/src/app/stagewright" "$@"
