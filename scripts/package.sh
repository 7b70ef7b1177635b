#!/usr/bin/env bash
# Builds the Debian package from debian/ with dpkg-buildpackage, in a copy of the checkout under
# build/ (BUILD_DIR overrides), so that it and everything it writes stay there:
# build/stagewright_<version>_<arch>.deb beside its .changes, .buildinfo and -dbgsym package.
# Then checks, without root, that the package holds every file in its place and names its
# dependencies. DEB_BUILD_OPTIONS=nocheck (test.sh, which has run the tests already) leaves the
# tests out of the package build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
tree=$build/stagewright-$version
rm -rf "$tree"
rm -f "$build"/stagewright{,-dbgsym}_"$version"{_*.deb,_*.changes,_*.buildinfo,.dsc,.tar.xz}
mkdir -p "$tree"
# What the checkout holds, uncommitted changes included, without what git ignores (build/).
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  tar -C "$top" --exclude='./build*' --exclude=./fuzz-corpus -cf - . | tar -xf - -C "$tree"
fi

# The package build finds the test build's objects in ccache: the same flags (scripts/build.sh
# takes dpkg-buildflags' as debian/rules does), source paths made relative to each tree's top,
# the locale debhelper compiles in left out, and the user's cache, which debhelper's private
# HOME would hide.
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$(ccache --get-config cache_dir)}
  export CCACHE_BASEDIR=$tree CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=locale
  export CCACHE_STATSLOG=$build/package-ccache.log
  rm -f "$CCACHE_STATSLOG"
fi
# The source package too, for lintian to check debian/ as the archive would.
(cd "$build" && dpkg-source --build "stagewright-$version" >/dev/null)
log=$build/package-build.log
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -J) >"$log" 2>&1; then
  tail -n 80 "$log"
  echo "package.sh: dpkg-buildpackage failed (whole log in $log)"
  exit 1
fi
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=$build/stagewright_${version}_$arch.deb
changes=$build/stagewright_${version}_$arch.changes
[ -f "$deb" ] || { echo "package.sh: dpkg-buildpackage made no $deb"; exit 1; }

id=io.github.stagewright.Stagewright
fail=0
check() { # description, command...
  local what=$1; shift
  if ! "$@"; then echo "package.sh: FAILED: $what"; fail=1; fi
}
check "changelog version $version is the project's" test "$version" = \
  "$(sed -n 's/^project(Stagewright VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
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
  /usr/share/doc/stagewright/guide/index.html
  /usr/share/doc/stagewright/guide/index.en.html
  /usr/share/doc/stagewright/guide/guide.css
  /usr/share/doc/stagewright/guide/ja/main-window.png
  /usr/share/doc/stagewright/guide/ja/stage-add.png
  /usr/share/doc/stagewright/guide/ja/stage-edit.png
  /usr/share/doc/stagewright/guide/ja/stage-mosaic.png
  /usr/share/doc/stagewright/guide/ja/settings.png
  /usr/share/doc/stagewright/guide/en/main-window.png
  /usr/share/doc/stagewright/guide/en/stage-add.png
  /usr/share/doc/stagewright/guide/en/stage-edit.png
  /usr/share/doc/stagewright/guide/en/stage-mosaic.png
  /usr/share/doc/stagewright/guide/en/settings.png
  /usr/share/bash-completion/completions/zmk
  /usr/share/bash-completion/completions/stagewright
  /usr/share/thumbnailers/stagewright.thumbnailer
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
for p in shared-mime-info qt6-wayland qt6-image-formats-plugins xdg-utils; do
  check "recommends $p" grep -qE "(^|, )$p( |,|$)" <<<"$recommends"
done
# debian/control builds with what scripts/deps.txt's build part installs, and no more.
build_part=$(sed -n '/^#\[build\]/,/^#\[/{/^\s*#/d;/^\s*$/d;p}' "$top/scripts/deps.txt" |
  grep -vx build-essential | sort)
build_depends=$(perl -MDpkg::Control::Info -MDpkg::Deps -e '
  my $source = Dpkg::Control::Info->new(shift)->get_source();
  print "$_->{package}\n" for deps_parse($source->{"Build-Depends"}, build_dep => 1)->get_deps();
  ' "$top/debian/control" | sed 's/^debhelper-compat$/debhelper/' | sort)
check "debian/control's Build-Depends are scripts/deps.txt's build part" \
  diff <(echo "$build_part") <(echo "$build_depends")
# The hardening flags reach every compile and link once: from dpkg-buildflags, not doubled by
# the project's own option.
for step in "src/tools/zmk/CMakeFiles/zmk.dir/main.cpp.o -c" "-o src/tools/zmk/zmk "; do
  line=$(grep -F -- "$step" "$log" | head -n1)
  for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Werror=format-security \
    -Wl,-z,relro -Wl,-z,now; do
    case $flag in -Wl,*) [[ $step == -o* ]] || continue ;; *) [[ $step == -o* ]] && continue ;; esac
    check "$flag once in: ${step% -c}" test "$(grep -o -- " $flag " <<<" $line " | wc -l)" = 1
  done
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
  binary=$unpacked/usr/bin/$program
  check "$program has no .comment section" \
    test -z "$(objdump -h "$binary" | awk '$2 == ".comment"')"
  check "$program is stripped" test -z "$(objdump -h "$binary" | awk '$2 ~ /^\.(symtab|debug_info)$/')"
  check "$program is position independent" grep -q 'Type: *DYN' <(readelf -hW "$binary")
  check "$program has full RELRO" grep -q GNU_RELRO <(readelf -lW "$binary")
  check "$program binds now" grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <(readelf -dW "$binary")
  check "$program is built with the stack protector" grep -q __stack_chk_fail <(objdump -T "$binary")
  check "$program uses fortified functions" grep -qE '__[a-z]+_chk\b' <(objdump -T "$binary")
done
echo "lintian:"
check "lintian finds no error or warning" \
  lintian --fail-on error,warning --display-info "$changes" "$build/stagewright_$version.dsc"
check "man pages read" gzip -t "$unpacked/usr/share/man/man1/stagewright.1.gz" "$unpacked/usr/share/man/man1/zmk.1.gz"

# The autopkgtests (debian/tests) on the unpacked package, as autopkgtest judges them: a word on
# stderr fails a test, status 77 skips one marked skippable.
while read -r name restrictions; do
  out=$(mktemp -d)
  mkdir "$out/tmp"
  status=0
  PACKAGE_ROOT=$unpacked AUTOPKGTEST_TMP=$out/tmp "$top/debian/tests/$name" \
    >"$out/stdout" 2>"$out/stderr" </dev/null || status=$?
  if [ "$status" = 77 ] && [[ $restrictions == *skippable* ]]; then
    echo "autopkgtest $name: skipped: $(tail -n1 "$out/stdout")"
  elif [ "$status" != 0 ] || { [ -s "$out/stderr" ] && [[ $restrictions != *allow-stderr* ]]; }; then
    echo "package.sh: FAILED: autopkgtest $name (status $status)"
    cat "$out/stdout" "$out/stderr"
    fail=1
  else
    echo "autopkgtest $name: $(tail -n1 "$out/stdout")"
  fi
  rm -rf "$out"
done < <(awk '/^Tests:/ { if (name) print name, r; name = $2; r = "" }
  /^Restrictions:/ { $1 = ""; r = $0 } END { if (name) print name, r }' "$top/debian/tests/control")

[ $fail -eq 0 ] || exit 1
echo "package: $deb"
echo "  Depends: $depends"
if [ -n "${CCACHE_STATSLOG:-}" ] && [ -f "$CCACHE_STATSLOG" ]; then
  echo "  compiled: $(ccache --show-log-stats | sed -n 's/^ *Hits: */cache hits /p' | head -n1)"
fi
