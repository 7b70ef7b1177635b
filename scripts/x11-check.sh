#!/usr/bin/env bash
# Runs the built editor on a private X server (Xvfb) under openbox and checks what the desktop
# sees: every window's WM_CLASS is ASCII and names the desktop entry's StartupWMClass. Leaves
# screenshots of the main window and of File > Open's dialog in OUT (default build/x11-check).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$build/x11-check}
program=$build/src/app/stagewright
entry=$top/data/io.github.stagewright.Stagewright.desktop
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and tells its number.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

# The editor's recovery copies stay out of the user's folders.
XDG_STATE_HOME=$work/state "$program" >"$work/editor.log" 2>&1 &
pids+=($!)
editor=$!

windows() { xdotool search --pid "$editor" --onlyvisible 2>/dev/null || true; }
wait_for_windows() { # count
  for _ in $(seq 200); do
    [ "$(windows | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "x11-check: the editor showed no window"; cat "$work/editor.log"; return 1
}

fail=0
expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
check_classes() { # what
  for w in $(windows); do
    class=$(xprop -id "$w" WM_CLASS)
    echo "x11-check: $1: window $w: $class ($(xprop -id "$w" _NET_WM_NAME | cut -d= -f2-))"
    if ! LC_ALL=C grep -q '^WM_CLASS(STRING) = "[ -~]*", "[ -~]*"$' <<<"$class"; then
      echo "x11-check: FAILED: WM_CLASS is not ASCII"; fail=1
    fi
    if [ "$(sed 's/.*, "\(.*\)"$/\1/' <<<"$class")" != "$expected" ]; then
      echo "x11-check: FAILED: WM_CLASS class differs from StartupWMClass=$expected"; fail=1
    fi
  done
}

wait_for_windows 1
sleep 1
check_classes "main window"
import -window root "$out/main-window.png"

# File > Open by its key, on the main window.
main=$(windows | head -n1)
xdotool windowactivate --sync "$main" key --clearmodifiers ctrl+o
wait_for_windows 2
sleep 1
check_classes "with the Open dialog"
import -window root "$out/open-dialog.png"
xdotool key Escape

echo "x11-check: screenshots in $out"
exit $fail
