#!/usr/bin/env bash
# Runs the built editor on a private X server (Xvfb) under openbox and checks what the desktop
# sees: every window's WM_CLASS is ASCII and names the desktop entry's StartupWMClass. Leaves
# screenshots of the main window and of File > Open's dialog in OUT (default build/x11-check).
# At this first start (settings of its own) the settings window must open beside the main
# window, not over it (window-pair.png); closed and started again, the main window comes back
# where it was.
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

# The editor's recovery copies and settings stay out of the user's folders.
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
start_editor() {
  "$program" >"$work/editor.log" 2>&1 &
  pids+=($!)
  editor=$!
}
start_editor

windows() { xdotool search --pid "$editor" --onlyvisible 2>/dev/null || true; }
wait_for_windows() { # count
  # A minute: a loaded machine may take long to start Qt.
  for _ in $(seq 600); do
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
sleep 1

# A window's frame on the screen: x y width height.
frame_of() {
  local X Y WIDTH HEIGHT extents left right topb bottom info
  # xwininfo's corner is the client's own; xdotool's may be off by the frame.
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right topb bottom <<<"${extents:-0,0,0,0}"
  echo "$((X - left)) $((Y - topb)) $((WIDTH + left + right)) $((HEIGHT + topb + bottom))"
}
# The settings window from its button, below the menu bar (the window is the bar and 412
# pixels below it).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowactivate --sync "$main" mousemove --window "$main" 236 $((HEIGHT - 412 + 188)) click 1
settings=
for _ in $(seq 100); do
  settings=$(windows | grep -vx "$main" | head -n1 || true)
  [ -n "$settings" ] && break
  sleep 0.1
done
if [ -z "$settings" ]; then
  echo "x11-check: FAILED: the settings window did not open"; fail=1
else
  sleep 1
  import -window root "$out/window-pair.png"
  read -r mx my mw mh <<<"$(frame_of "$main")"
  read -r sx sy sw sh <<<"$(frame_of "$settings")"
  echo "x11-check: main window ${mw}x${mh}+${mx}+${my}, settings window ${sw}x${sh}+${sx}+${sy}"
  if [ $((sx + sw)) -gt "$mx" ] && [ $((mx + mw)) -gt "$sx" ] &&
    [ $((sy + sh)) -gt "$my" ] && [ $((my + mh)) -gt "$sy" ]; then
    echo "x11-check: FAILED: the settings window covers the main window"; fail=1
  fi
  if [ $((sx + sw)) -gt 1280 ] || [ "$sx" -lt 0 ] || [ "$mx" -lt 0 ]; then
    echo "x11-check: FAILED: a window reaches past the screen"; fail=1
  fi
fi

# Moved, closed (Quit) and started again: the main window where it was left.
xdotool windowmove --sync "$main" 40 60
sleep 1
before=$(frame_of "$main")
xdotool windowactivate --sync "$main" key --clearmodifiers ctrl+q
wait "$editor" || true
start_editor
wait_for_windows 1
sleep 1
main=$(windows | head -n1)
after=$(frame_of "$main")
echo "x11-check: main window before quitting $before, after starting again $after"
[ "$before" = "$after" ] || { echo "x11-check: FAILED: the main window did not come back where it was"; fail=1; }

echo "x11-check: screenshots in $out"
exit $fail
