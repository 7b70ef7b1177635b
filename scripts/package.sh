#!/usr/bin/env bash
# Builds the Debian package build/stagewright_<version>_<arch>.deb (BUILD_DIR overrides build/)
# and checks, without root, that it holds every file in its place and names its dependencies.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
rm -f "$build"/stagewright_*.deb
(cd "$build" && cpack -G DEB -B "$build" >"$build/cpack.log" 2>&1) || {
  cat "$build/cpack.log"
  exit 1
}
debs=("$build"/stagewright_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "package.sh: cpack made no package"; exit 1; }

id=io.github.stagewright.Stagewright
version=$(sed -n 's/^project(Stagewright VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
fail=0
check() { # description, command...
  local what=$1; shift
  if ! "$@"; then echo "package.sh: FAILED: $what"; fail=1; fi
}
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/stagewright
  /usr/bin/zmk
  /usr/share/applications/$id.desktop
  /usr/share/mime/packages/$id.xml
  /usr/share/metainfo/$id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/$id.svg
  /usr/share/icons/hicolor/48x48/apps/$id.png
  /usr/share/icons/hicolor/256x256/apps/$id.png
  /usr/share/stagewright/translations/stagewright_en.qm
  /usr/share/man/man1/stagewright.1.gz
  /usr/share/man/man1/zmk.1.gz
  /usr/share/doc/stagewright/copyright
  /usr/share/doc/stagewright/changelog.gz
  /usr/share/bash-completion/completions/zmk
  /usr/share/bash-completion/completions/stagewright
)
for f in "${expected[@]}"; do
  check "holds $f" grep -qx -- "$f" <<<"$contents"
done
check "installs nothing outside /usr" test -z "$(grep -v -e '^/usr/' -e '^/$' <<<"$contents" || true)"
check "package name" test "$(dpkg-deb -f "$deb" Package)" = stagewright
check "version $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo fonts-ipafont-gothic \
  qt6-translations-l10n; do
  check "depends on $p" grep -qE "(^|, )$p( |,|$)" <<<"$depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in shared-mime-info qt6-wayland qt6-image-formats-plugins; do
  check "recommends $p" grep -qE "(^|, )$p( |,|$)" <<<"$recommends"
done

# The unpacked programs run and report the version.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
check "zmk --version" test "$("$unpacked/usr/bin/zmk" --version)" = "zmk $version"
check "stagewright --version" \
  test "$(env -u DISPLAY -u WAYLAND_DISPLAY "$unpacked/usr/bin/stagewright" --version)" = "stagewright $version"
# The freedesktop.org and AppStream validators and lintian: a warning fails as an error does.
quiet_ok() { # description, command...: the command's output is shown only when it fails
  local what=$1 out; shift
  if ! out=$("$@" 2>&1) || [ -n "$out" ]; then
    echo "package.sh: FAILED: $what"; printf '%s\n' "$out"; fail=1
  fi
}
quiet_ok "desktop entry validates" desktop-file-validate "$unpacked/usr/share/applications/$id.desktop"
metainfo=$unpacked/usr/share/metainfo/$id.metainfo.xml
check "metainfo validates (appstreamcli, pedantic)" appstreamcli validate --pedantic --no-net "$metainfo"
check "metainfo validates (appstream-util)" appstream-util validate "$metainfo"
check "copyright is machine-readable" grep -qx \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$unpacked/usr/share/doc/stagewright/copyright"
check "changelog names version $version" \
  test "$(zcat "$unpacked/usr/share/doc/stagewright/changelog.gz" | sed -n '1s/^stagewright (\([^)]*\)).*/\1/p')" = "$version"
for program in stagewright zmk; do
  check "$program has no .comment section" \
    test -z "$(objdump -h "$unpacked/usr/bin/$program" | awk '$2 == ".comment"')"
done
echo "lintian:"
check "lintian finds no error or warning" lintian --fail-on error,warning --display-info "$deb"
check "man pages read" gzip -t "$unpacked/usr/share/man/man1/stagewright.1.gz" "$unpacked/usr/share/man/man1/zmk.1.gz"

[ $fail -eq 0 ] || exit 1
echo "package: $deb"
echo "  Depends: $depends"
