#!/usr/bin/env bash
# Makes the user guide's pictures of the real windows: runs the built editor on a private X
# server (Xvfb, 1280 x 800) under openbox with a sample project of our own (tests/helpers/
# GuideSample) and takes screenshots of the stage list, a stage window in each mode (the edit
# mode with its right-click menu) and the settings window. Run it again whenever the windows
# change, and commit the pictures.
#
# The interface language comes from LANGUAGE (as the editor takes it); the pictures go to
# data/guide/<language>/ (ja by default), or to OUT when given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
language=${LANGUAGE:-ja}
language=${language%%:*}
language=${language%%_*}
[ -n "$language" ] || language=ja
out=${1:-$top/data/guide/$language}
program=$build/src/app/stagewright
sample=$build/tests/guide_sample
for needed in "$program" "$sample"; do
  [ -x "$needed" ] || { echo "guide-pictures: build first ($needed is missing)"; exit 1; }
done
# ImageMagick's own name: the first convert on PATH may be another program.
convert=convert-im6.q16
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

"$sample" "$work/sample.zmk"
# Settings and recovery copies of its own: a first start, nothing offered.
XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state LANGUAGE=$language \
  "$program" "$work/sample.zmk" >"$work/editor.log" 2>&1 &
pids+=($!)
editor=$!

window_named() { # title (ASCII): the editor's visible window of that title, waited for
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --all --pid "$editor" --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "guide-pictures: no window \"$1\"" >&2; cat "$work/editor.log" >&2; return 1
}
settle() { sleep "${1:-1}"; }
# The window with its frame, cut from the screen so that a menu open over it shows too.
shot() { # window, name
  local X Y WIDTH HEIGHT extents left right topb bottom info
  # xwininfo's corner is the client's own; xdotool's may be off by the frame.
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right topb bottom <<<"${extents:-0,0,0,0}"
  import -window root -crop "$((WIDTH + left + right))x$((HEIGHT + topb + bottom))+$((X - left))+$((Y - topb))" \
    "$work/shot.png"
  # No time stamps or other chunks that would change the file on every run.
  "$convert" "$work/shot.png" +repage -strip -define png:exclude-chunk=date,time "$out/$2.png"
  echo "guide-pictures: $out/$2.png"
}
new_window() { # known windows...: a visible window of the editor's that is none of them
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --pid "$editor" --onlyvisible 2>/dev/null | grep -vxF "$(printf '%s\n' "$@")" | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "guide-pictures: no new window" >&2; return 1
}
click() { # window, x, y in its client area, button
  xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

main=$(window_named "sample.zmk")
settle 2
# The first stage chosen, as the user sees it picked.
click "$main" 90 60
settle
shot "$main" main-window

# Its window, in the add mode it opens in.
xdotool windowactivate --sync "$main" key Return
stage=$(window_named "Stage 1")
xdotool windowmove "$stage" 320 40
# Tall enough for the whole picture.
xdotool windowsize "$stage" 681 535
settle 2
shot "$stage" stage-add

# The edit mode, with the menu of a right click on the first action text.
click "$stage" 30 46
settle
# The picture's top-left corner in the window: below the tool panel, in the view's frame.
view_x=${GUIDE_VIEW_X:-1}
view_y=${GUIDE_VIEW_Y:-146}
click "$stage" $((view_x + 100)) $((view_y + 70)) 3
settle
shot "$stage" stage-edit
xdotool key Escape
settle

# The mosaic mode, the pen's ring beside the mosaic.
click "$stage" 30 63
settle
xdotool mousemove --window "$stage" $((view_x + 260)) $((view_y + 280))
settle
shot "$stage" stage-mosaic

# The settings window, opened from the main window's button.
xdotool windowactivate --sync "$main"
# The button's middle, below the menu bar: the window is the bar and the 412 pixels below it.
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" 236 $((HEIGHT - 412 + 188))
settings=$(new_window "$main" "$stage")
settle 2
shot "$settings" settings
