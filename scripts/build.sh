#!/usr/bin/env bash
# Configures (once) and builds into build/, as the Debian package is built (debian/rules): with
# the compiler and linker flags dpkg-buildflags gives (hardening=+all) and CMake's "None" build
# type. The tests thus run the code the package ships, and the package build finds this
# build's objects in ccache (scripts/package.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Lets checkouts in different folders, and the package build in its copy, share ccache's
# results; debhelper compiles in the C.UTF-8 locale, which then need not match ours.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-locale}
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/build.ninja" ]; then
  if command -v dpkg-buildflags >/dev/null; then
    flags() { (cd "$top" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
    # debhelper hands CMake the preprocessor flags with the compiler's, in this order.
    CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS=$(flags LDFLAGS) \
      cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DSTAGEWRIGHT_HARDENING=OFF "$@"
  else
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
fi
cmake --build "$build"
